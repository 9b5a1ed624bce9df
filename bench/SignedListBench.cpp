// A signed checksum list checked as a user checks it: "tamsel --check --key"
// against what the user could type by hand, the signing tool's own check
// followed by "sha256sum -c". A 1,000-line list over small files, signed
// once with a fresh OpenPGP key (gpg) and once with minisign, in a folder of
// the benchmark's own (its GnuPG home too: never the user's keyring). Rounds
// are interleaved; medians, the ratio and whether the lines printed are the
// same are printed.
//
//   build/bench/tamsel_signed_list_bench [FOLDER] [ROUNDS]
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "BenchRun.h"

namespace {

using namespace tamsel::bench;

constexpr int kLines = 1000;

// The files, the list, a key of each kind and the list's signatures, made once.
bool Prepare(const fs::path& folder) {
    if (fs::exists(folder / "minisign" / "SHA256SUMS.minisig"))
        return true;
    fs::create_directories(folder / "gnupg");
    fs::permissions(folder / "gnupg", fs::perms::owner_all);
    const std::string in = "cd '" + folder.string() + "' && ";
    const std::string gpg = "GNUPGHOME='" + (folder / "gnupg").string() + "' gpg --batch --yes ";
    return Shell(in + "for i in $(seq " + std::to_string(kLines) +
                 "); do echo \"file $i\" > f$i; done && "
                 "ls f* | sort | xargs sha256sum > SHA256SUMS") &&
           Shell(in + gpg +
                 "--passphrase '' --quick-gen-key 'Bench <bench@example.org>' ed25519 "
                 "sign 1y 2>/dev/null") &&
           Shell(in + gpg + "--detach-sign -o SHA256SUMS.sig SHA256SUMS && " + gpg +
                 "--export -o K.gpg && " + gpg + "--export -a -o K.asc") &&
           Shell(in + "GNUPGHOME='" + (folder / "gnupg").string() +
                 "' gpgconf --kill all; minisign -G -W -p m.pub -s m.sec >/dev/null && "
                 "cp SHA256SUMS M && minisign -S -s m.sec -m M -x M.minisig >/dev/null && "
                 "mkdir -p minisign && mv M minisign/SHA256SUMS && "
                 "mv M.minisig minisign/SHA256SUMS.minisig && cp f* minisign/");
}

struct Pair {
    const char* label;
    fs::path folder;
    std::vector<std::string> tamsel;
    std::vector<std::string> peer;
};

} // namespace

int main(int argc, char** argv) {
    const fs::path root = argc > 1 ? argv[1] : "/tmp/tamsel-signed-list-bench";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    if (!Installed("gpg") || !Installed("gpgv") || !Installed("minisign") || !Prepare(root)) {
        std::fprintf(stderr, "needs gpg, gpgv and minisign, and a folder to write in\n");
        return 1;
    }
    const Pair pairs[] = {
        {"OpenPGP, 1,000 lines",
         root,
         {TAMSEL_BINARY, "--check", "--key", "K.asc", "SHA256SUMS"},
         {"sh", "-c",
          "gpgv --keyring ./K.gpg SHA256SUMS.sig SHA256SUMS 2>/dev/null && "
          "sha256sum -c SHA256SUMS"}},
        {"minisign, 1,000 lines",
         root / "minisign",
         {TAMSEL_BINARY, "--check", "--key", "../m.pub", "SHA256SUMS"},
         {"sh", "-c", "minisign -Vq -p ../m.pub -m SHA256SUMS && sha256sum -c SHA256SUMS"}},
    };
    double load[3] = {};
    if (getloadavg(load, 3) < 0)
        load[0] = -1;
    std::printf("%u cores, load average %.2f; %d rounds, medians in seconds\n",
                std::thread::hardware_concurrency(), load[0], rounds);
    std::printf("%-24s %9s %11s %8s  %s\n", "signed list", "tamsel", "by hand", "ratio",
                "peak RSS (tamsel / by hand)");
    for (const Pair& pair : pairs) {
        Measure(pair.folder, pair.tamsel); // into the page cache
        std::vector<double> ours, theirs;
        long ourPeak = 0, theirPeak = 0;
        bool same = true;
        for (int round = 0; round < rounds; ++round) {
            const Run a = Measure(pair.folder, pair.tamsel);
            const Run b = Measure(pair.folder, pair.peer);
            ours.push_back(a.seconds);
            theirs.push_back(b.seconds);
            ourPeak = std::max(ourPeak, a.peakKiB);
            theirPeak = std::max(theirPeak, b.peakKiB);
            same = same && a.out == b.out;
        }
        std::printf("%-24s %9.3f %11.3f %7.2fx  %ld / %ld KiB%s\n", pair.label, Median(ours),
                    Median(theirs), Median(ours) / Median(theirs), ourPeak, theirPeak,
                    same ? "" : "  OUTPUT DIFFERS");
    }
    std::printf("by hand: the signing tool's own check, then sha256sum -c\n");
    return 0;
}
