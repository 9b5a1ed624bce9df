/*
 * Builds the main dialog from the core's template table and connects it to DialogModel, which
 * holds the rules. Create does the work once: CreateControls makes the widgets, BindControls fills
 * the member pointers, the model is made and ConnectHandlers attaches the signals; OnInitDialog
 * then sets fonts, tips and icons and starts the model and the update check. After that, input
 * reaches the model through the connected handlers and eventFilter. The verdict and hint labels
 * read their colours from m_verdictColor and m_hintColor when they paint. Until Create has run,
 * m_model and the control pointers are null.
 */
#include "gui/app/MarrowbyDlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <utility>

#include "core/dialog/ControlIds.h"
#include "core/dialog/ControlRoles.h"
#include "core/hashing/InputFile.h"
#include "core/product/Settings.h"
#include "gui/app/AboutDlg.h"
#include "gui/app/DialogFont.h"
#include "gui/app/DialogTemplate.h"
#include "gui/app/ExplorerVerb.h"
#include "gui/app/Resources.h"
#include "gui/app/WindowStartup.h"
#include "gui/controls/ColourLabel.h"
#include "gui/controls/DibPaint.h"
#include "gui/controls/EditBox.h"
#include "gui/controls/ShadeButton.h"
#include "gui/controls/StaticHyperLink.h"
#include "gui/controls/ValueText.h"
#include "gui/platform/Platform.h"
#include "gui/platform/Workers.h"
#if defined(TAMSEL_UPDATE_CHECK)
#include "gui/update/UpdateCheck.h"
#endif

namespace tamsel {
namespace {

// The macro only marks the text for the translators; the lookup happens in contextMenuEvent
// through tr(). The context named here must match the class, or tr() would not find the
// translation.
const char* const kAboutMenuText = QT_TRANSLATE_NOOP("tamsel::CMarrowbyDlg", "&About Tamsel...");
const char* const kTrustedMenuText =
    QT_TRANSLATE_NOOP("tamsel::CMarrowbyDlg", "&Trusted keys and identities...");

// The labels whose colours the dialog chooses when they are painted.
bool IsColouredLabelId(int id) {
    // These ids must cover the labels that are later fetched as CColourLabel: MakeLabel picks the
    // class by this list, and Control would reject a plain QLabel.
    switch (id) {
    case IDC_PATH_LABEL:
    case IDC_HASH_LABEL:
    case IDC_FILE_NAME_LABEL:
    case IDC_GENERATED_LABEL:
    case IDC_METHOD_LABEL:
    case IDC_ORIGINAL_LABEL:
    case IDC_VERDICT_LABEL:
    case IDC_RESULT_VERDICT:
    case IDC_HASH_HINT:
        return true;
    default:
        return false;
    }
}

// What a screen reader announces: a name listed for the id comes first, then "Input" for a group
// box without a caption, then the control's own text without its shortcut marks, so "&Verify"
// becomes "Verify".
QString AccessibleNameFor(const ControlTemplate& row) {
    if (const char* name = AccessibleName(row.id))
        return CMarrowbyDlg::tr(name);
    if (row.kind == ControlKind::GroupBox && TemplateText(row).isEmpty())
        return CMarrowbyDlg::tr("Input");
    return TemplateText(row).remove(QLatin1Char('&'));
}

// Links are tested before coloured labels, so an id that were both would become a link. The parent
// owns the label that is returned.
QLabel* MakeLabel(const ControlTemplate& row, QWidget* parent) {
    QLabel* label = nullptr;
    if (IsLink(row.id))
        label = new CStaticHyperLink(row.id, parent);
    else if (IsColouredLabelId(row.id))
        label = new CColourLabel(parent);
    else
        label = new QLabel(parent);
    // Texts that come from files and users are never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(TemplateText(row));
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (row.kind == ControlKind::TextRight)
        horizontal = Qt::AlignRight;
    else if (row.kind == ControlKind::TextCentre)
        horizontal = Qt::AlignHCenter;
    label->setAlignment(horizontal | Qt::AlignVCenter);
    // The single border wins when a row carries both border styles. The indent keeps the text
    // three pixels away from the frame line.
    if (row.style & StyleBorder) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
        label->setIndent(3);
    } else if (row.style & StyleDoubleBorder) {
        label->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    }
    return label;
}

} // namespace

// Creates no controls and no model; that waits for Create. LastRun and VerifySucceeded use m_model
// directly, so they may be called only after it.
CMarrowbyDlg::CMarrowbyDlg(QWidget* parent) : QDialog(parent) {
    m_appIcon = AppIcon();
}

CMarrowbyDlg::~CMarrowbyDlg() {
    // The boxes lose the focus while the dialog goes away: nothing of this
    // object is left to hear it.
    for (CEditBox* box : {m_filePath, m_hashText}) {
        // Both boxes are null when the dialog is destroyed without Create having run.
        if (box != nullptr)
            QObject::disconnect(box, nullptr, this, nullptr);
    }
    // A run still under way stops at its next chunk; its results go nowhere.
    if (m_model)
        m_model->OnClosing();
    // m_updateStop begins without a stop state, so this is false unless a stop source has been
    // assigned to it in the meantime.
    if (m_updateStop.stop_possible())
        m_updateStop.request_stop();
}

int CMarrowbyDlg::DoModal() {
    Create();
    return exec();
}

void CMarrowbyDlg::Create() {
    if (m_created)
        return;
    // Set before the work starts, so that a second or nested call returns at once instead of
    // building the controls twice.
    m_created = true;
    CreateControls();
    OnInitDialog();
}

// The order matters: the template loop fills m_controls, BindControls reads it, the tab order,
// buddies and pictures use the bound members, and the model exists before the handlers that call
// it are connected.
void CMarrowbyDlg::CreateControls() {
    setWindowTitle(tr("Tamsel - %1").arg(QString::fromUtf8(SITE_HOST)));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    KeepTextsLegibleOnFace(this);
    setFixedSize(UnitsToPixelsX(kMainDialogUnitsWidth), UnitsToPixelsY(kMainDialogUnitsHeight));
    setSizeGripEnabled(false);

    QList<QWidget*> tabOrder;
    QList<QGroupBox*> groups;
    for (const ControlTemplate& row : MainDialogTemplate()) {
        QWidget* widget = nullptr;
        const QString text = TemplateText(row);
        switch (row.kind) {
        case ControlKind::DefaultButton:
        case ControlKind::Button: {
            auto* button = new CxShadeButton(text, this);
            button->setDefault(row.kind == ControlKind::DefaultButton);
            widget = button;
            break;
        }
        case ControlKind::Picture: {
            auto* picture = new QLabel(this);
            // Lets the bitmap stretch with its label, which FitBannerToWidth relies on when it
            // resizes the banner.
            picture->setScaledContents(true);
            if (row.style & StyleSunken)
                picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            widget = picture;
            break;
        }
        case ControlKind::TextLeft:
        case ControlKind::TextRight:
        case ControlKind::TextCentre:
            // Values are picked out before MakeLabel sees the row: BindControls expects a
            // CValueBox for the file, method, generated and original results.
            if (IsValue(row.id))
                widget = new CValueBox(this);
            else
                widget = MakeLabel(row, this);
            break;
        case ControlKind::GroupBox:
            groups.append(new QGroupBox(text, this));
            widget = groups.back();
            break;
        case ControlKind::EditBox:
            widget = new CEditBox(this);
            break;
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(this);
            bar->setTextVisible(false);
            widget = bar;
            break;
        }
        // An etched line gets no widget, so the null check below skips the row.
        case ControlKind::EtchedLine:
            break;
        }
        if (widget == nullptr)
            continue;
        // Rows whose id is zero or negative still get a widget, but Control and GetDlgItem cannot
        // find it.
        if (row.id > 0)
            m_controls.insert(row.id, widget);
        widget->setObjectName(QString::fromLatin1(row.name));
        widget->setAccessibleName(AccessibleNameFor(row));
        widget->setGeometry(UnitsToPixelsX(row.x), UnitsToPixelsY(row.y), UnitsToPixelsX(row.width),
                            UnitsToPixelsY(row.height));
        if (row.style & StyleHidden)
            widget->hide();
        // The order of the template's rows is the order of the Tab key. The other controls refuse
        // the focus here; the result values and links are given it again further down.
        if (row.style & StyleTabStop)
            tabOrder.append(widget);
        else
            widget->setFocusPolicy(Qt::NoFocus);
    }
    // Group boxes only frame the controls in front of them.
    for (QGroupBox* group : groups)
        group->lower();
    // Needs the complete m_controls, and must come before the first use of a member pointer below.
    BindControls();

    // After the template's stops, the keyboard reaches the results, top to
    // bottom, to select and copy them, and then the links. (Qt chains only
    // controls that take the focus; an empty value and the update link
    // without a notice leave the chain right after.)
    const QList<QWidget*> values = {m_resultFile, m_resultMethod, m_resultOriginal,
                                    m_resultGenerated, m_resultVerdict};
    for (QWidget* value : values) {
        value->setFocusPolicy(Qt::StrongFocus);
        tabOrder.append(value);
    }
    for (CStaticHyperLink* link : {m_updateLink, m_helpLink, m_aboutLink, m_toolsLink}) {
        link->setFocusPolicy(Qt::TabFocus);
        tabOrder.append(link);
    }
    // Links neighbours in pairs: for A, B, C it sets A before B, then B before C. Starting at 1
    // makes an empty or one-item list do nothing.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    for (QWidget* value : values)
        MakeValueCopyable(value);
    // Comes after the chain is built, so the link keeps its place in the order until
    // OnUpdateNotice lets it take the focus again.
    m_updateLink->setFocusPolicy(Qt::NoFocus);
    // Each label names the box or value beside it.
    const std::pair<int, int> buddies[] = {
        {IDC_PATH_LABEL, IDC_FILE_PATH},           {IDC_HASH_LABEL, IDC_HASH_TEXT},
        {IDC_FILE_NAME_LABEL, IDC_RESULT_FILE},    {IDC_METHOD_LABEL, IDC_RESULT_METHOD},
        {IDC_ORIGINAL_LABEL, IDC_RESULT_ORIGINAL}, {IDC_GENERATED_LABEL, IDC_RESULT_GENERATED},
        {IDC_VERDICT_LABEL, IDC_RESULT_VERDICT},
    };
    for (const auto& [label, control] : buddies)
        Control<QLabel>(label)->setBuddy(m_controls.value(control));

    // A picture control takes the size of its bitmap when it is created.
    const QPixmap banner(QStringLiteral(":/images/banner.png"));
    m_banner->setPixmap(banner);
    // This replaces the template's size. OnInitDialog records the result as the proportions that
    // FitBannerToWidth keeps.
    m_banner->resize(banner.size());
    const QPixmap badge(QStringLiteral(":/images/badge.png"));
    m_badge->setPixmap(badge);
    m_badge->resize(badge.size());

    // The black labels, the verdict and the hint take their colours from the
    // dialog at each paint.
    for (int id : {IDC_PATH_LABEL, IDC_HASH_LABEL, IDC_FILE_NAME_LABEL, IDC_GENERATED_LABEL,
                   IDC_METHOD_LABEL, IDC_ORIGINAL_LABEL, IDC_VERDICT_LABEL}) {
        Control<CColourLabel>(id)->SetColourQuery([] { return kBlack; });
    }
    // The lambda reads the member when it is called, so a new colour shows at the label's next
    // paint without setting the query again.
    m_resultVerdict->SetColourQuery([this] { return m_verdictColor; });
    m_hashHint->SetColourQuery([this] { return m_hintColor; });

    // DialogView is a private base, so the conversion has to be made inside the class. The model
    // also receives the translated placeholder texts of the two boxes.
    m_model = std::make_unique<DialogModel>(static_cast<DialogView&>(*this),
                                            tr(kPathPlaceholder).toStdString(),
                                            tr(kHashPlaceholder).toStdString());
    // The handlers use m_model without a null check, so they are connected only now that it
    // exists.
    ConnectHandlers();
}

// Looks the control up by id and checks its class at run time. An unknown id gives null, just as a
// wrong class does, and both trip the assertion in builds that keep Q_ASSERT_X.
template <typename T> T* CMarrowbyDlg::Control(int controlId) const {
    // The template decides each control's class; a mismatch is a fault in
    // the template, caught here rather than as a wrong cast later.
    T* control = qobject_cast<T*>(m_controls.value(controlId));
    Q_ASSERT_X(control != nullptr, "CMarrowbyDlg::Control", "control of another class");
    return control;
}

// The class asked for in each line must agree with what the template loop created for that id: a
// change in MakeLabel or in the loop's switch has to be matched here.
void CMarrowbyDlg::BindControls() {
    m_verifyButton = Control<CxShadeButton>(IDC_VERIFY);
    m_banner = Control<QLabel>(IDC_BANNER);
    m_exportButton = Control<CxShadeButton>(IDC_EXPORT);
    m_exportTextButton = Control<CxShadeButton>(IDC_EXPORT_TEXT);
    m_helpLink = Control<CStaticHyperLink>(IDC_HELP_LINK);
    m_aboutLink = Control<CStaticHyperLink>(IDC_ABOUT_LINK);
    m_updateLink = Control<CStaticHyperLink>(IDC_UPDATE_LINK);
    m_filePath = Control<CEditBox>(IDC_FILE_PATH);
    m_browseButton = Control<CxShadeButton>(IDC_BROWSE);
    m_progress = Control<QProgressBar>(IDC_PROGRESS);
    m_hashText = Control<CEditBox>(IDC_HASH_TEXT);
    m_resultVerdict = Control<CColourLabel>(IDC_RESULT_VERDICT);
    m_resultMethod = Control<CValueBox>(IDC_RESULT_METHOD);
    m_resultFile = Control<CValueBox>(IDC_RESULT_FILE);
    m_resultGenerated = Control<CValueBox>(IDC_RESULT_GENERATED);
    m_resultOriginal = Control<CValueBox>(IDC_RESULT_ORIGINAL);
    m_badge = Control<QLabel>(IDC_BADGE);
    m_hashHint = Control<CColourLabel>(IDC_HASH_HINT);
    m_toolsLink = Control<CStaticHyperLink>(IDC_TOOLS_LINK);
}

// Null when no control has this id, which is also the case before Create.
QWidget* CMarrowbyDlg::GetDlgItem(int controlId) const {
    return m_controls.value(controlId);
}

// Runs once from Create, after the controls and the model exist. SetupControls comes before the
// model starts, so the text limits, progress range and fonts are in place when the model first
// shows something.
bool CMarrowbyDlg::OnInitDialog() {
    setWindowIcon(m_appIcon);
    SetupControls();
    setAcceptDrops(true);
    RegisterExplorerVerb();
    // Read before any window: from argv, or on Windows from the wide command
    // line, as the Explorer command passes it.
    m_model->Start(StartupFile());

    // Taken while the banner still has its bitmap's size. After FitBannerToWidth these would be
    // the stretched measures, and the rounding would be built into the proportions.
    m_bannerWidth = static_cast<unsigned>(m_banner->width());
    m_bannerHeight = static_cast<unsigned>(m_banner->height());
    FitBannerToWidth();
    // Opens resizeEvent, which ignores size changes until the banner's own size is known.
    m_initialized = true;

    StartUpdateCheck();
    m_verifyButton->setFocus(Qt::OtherFocusReason);
    return true;
}

void CMarrowbyDlg::paintEvent(QPaintEvent*) {
    if (m_resizingBanner)
        return;
    PaintShadedBackground(this, m_background);
}

void CMarrowbyDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // m_bannerWidth is the divisor in FitBannerToWidth, so a resize that arrives before it is set
    // must stop here.
    if (!m_initialized || isMinimized() || m_bannerWidth == 0)
        return;
    m_resizingBanner = true;
    FitBannerToWidth();
    // Cleared before the repaint, because paintEvent draws nothing while the flag is set.
    m_resizingBanner = false;
    repaint();
}

void CMarrowbyDlg::FitBannerToWidth() {
    // The banner keeps its proportions; fractions of a pixel are dropped.
    const auto clientWidth = static_cast<unsigned>(width());
    // Multiplying before dividing keeps the precision: a 400 by 60 banner in a 500-pixel window
    // gets 60 * 500 / 400 = 75 pixels of height, whereas 500 / 400 taken first would give 1 and
    // leave it at 60.
    m_banner->resize(static_cast<int>(clientWidth),
                     static_cast<int>(m_bannerHeight * clientWidth / m_bannerWidth));
    m_banner->show();
}

// Does nothing in builds without TAMSEL_UPDATE_CHECK; the update link then gets no notice from
// here.
void CMarrowbyDlg::StartUpdateCheck() {
#if defined(TAMSEL_UPDATE_CHECK)
    auto check = std::make_unique<UpdateCheck>(FeedUrl());
    // Connected before the object is handed over, since check is empty after the move. The queued
    // connection runs OnUpdateNotice on the dialog's thread even when the signal is raised on the
    // worker's.
    connect(check.get(), &UpdateCheck::noticeReady, this, &CMarrowbyDlg::OnUpdateNotice,
            Qt::QueuedConnection);
    // Not started: no notice, and nothing to tell.
    platform::StartJob(std::move(check), &UpdateCheck::UpdateCheckThread, &m_updateStop);
#endif
}

// The text is set first because FitLabelToText measures it.
void CMarrowbyDlg::OnUpdateNotice(const QString& notice) {
    m_updateLink->setText(notice);
    m_updateLink->setFocusPolicy(Qt::TabFocus);
    FitLabelToText(m_updateLink);
}

bool CMarrowbyDlg::SetupControls() {
    m_filePath->setToolTip(tr(ControlTip(IDC_FILE_PATH)));
    m_hashText->setToolTip(tr(ControlTip(IDC_HASH_TEXT)));

    m_filePath->SetLimitText(520);
    // A 128-digit SHA-512 hash with blanks around it.
    m_hashText->SetLimitText(140);

    // The range starts at 1 so that position 0 lies below it: SetProgressPosition(0) then resets
    // the bar and shows it empty.
    m_progress->setRange(1, 100);
    SetProgressPosition(0);

    m_linkFont = FontWithCellHeight(font(), 14, QFont::Bold);
    m_helpLink->setFont(m_linkFont);
    m_aboutLink->setFont(m_linkFont);

    // This link gets no target address here; ConnectHandlers routes its click to OnLinkClicked,
    // which opens the About box.
    m_aboutLink->m_notifyParent = true;

    m_helpLink->SetTargetUrl(QString::fromUtf8(PRODUCT_PAGE_URL));
    m_helpLink->m_tipEnabled = true;
    m_helpLink->SetTipText(tr(ControlTip(IDC_HELP_LINK)));

    m_noticeFont = m_linkFont;
    m_updateLink->setFont(m_noticeFont);
    m_updateLink->SetTargetUrl(QString::fromUtf8(PRODUCT_PAGE_URL));
    m_updateLink->m_tipEnabled = true;
    m_updateLink->m_normalColor = MakeColorRef(255, 255, 255);
    m_updateLink->SetTipText(tr(ControlTip(IDC_UPDATE_LINK)));

    m_toolsLink->setFont(m_noticeFont);
    m_toolsLink->SetTargetUrl(QString::fromUtf8(TOOLS_PAGE_URL));
    m_toolsLink->m_tipEnabled = true;
    m_toolsLink->m_normalColor = MakeColorRef(0, 0, 0);
    m_toolsLink->m_hoverColor = MakeColorRef(255, 0, 0);
    m_toolsLink->SetTipText(tr(ControlTip(IDC_TOOLS_LINK)));

    // The shade buttons: tips, faces from the desktop's colours, black
    // captions that turn red under the pointer, and their icons. "Export to
    // TEXT" keeps the plain face.
    m_verifyButton->SetCaptionFont(QStringLiteral("MS Shell Dlg"), 12, 600, false, false);
    // The "Export to TEXT" button is left out on purpose of the plain face. A button added here
    // also needs an entry in ButtonIconsFor, whose pointer is used unchecked.
    for (auto [id, button] :
         {std::pair{IDC_VERIFY, m_verifyButton}, std::pair{IDC_BROWSE, m_browseButton},
          std::pair{IDC_EXPORT, m_exportButton}}) {
        const ButtonIcons& icons = *ButtonIconsFor(id);
        button->SetTips(tr(ControlTip(id)));
        button->BuildFaces(FaceColorsOf(palette()));
        button->m_captionColor = MakeColorRef(0, 0, 0);
        button->m_hotCaptionColor = MakeColorRef(255, 0, 0);
        button->LoadIcons(icons.normal,
                          icons.left ? CxShadeButton::ICON_LEFT : CxShadeButton::ICON_CENTRE,
                          icons.disabled, icons.hot, icons.indent);
    }

    m_verdictFont = FontWithCellHeight(font(), 24, QFont::Bold);
    m_resultVerdict->setFont(m_verdictFont);

    // Fonts other than the ones the layout was drawn with must not clip a
    // label's text.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->frameShape() == QFrame::NoFrame && label->pixmap().isNull())
            FitLabelToText(label);
    }

    return true;
}

// Called once, at the end of CreateControls; a second call would connect the signals twice and run
// each command twice per click.
void CMarrowbyDlg::ConnectHandlers() {
    connect(m_hashText, &CEditBox::userEdited, this, [this] { m_model->OnHashTextEdited(); });
    connect(m_hashText, &CEditBox::focusGained, this, [this] { m_model->OnHashBoxFocused(); });
    // A path typed into the box is looked at when the user leaves the box,
    // as a dropped one is at once.
    connect(m_filePath, &CEditBox::userEdited, this, [this] { m_model->OnPathEdited(); });
    connect(m_filePath, &CEditBox::focusLost, this, [this] { m_model->OnPathBoxLeft(); });
    m_hashText->SetPasteFilter(
        [this](const QMimeData& source) { return FilterHashBoxPaste(source); });
    connect(m_verifyButton, &QPushButton::clicked, this, [this] { m_model->OnVerify(); });
    connect(m_browseButton, &QPushButton::clicked, this, &CMarrowbyDlg::OnBrowse);
    connect(m_exportButton, &QPushButton::clicked, this, [this] { m_model->OnExport(); });
    connect(m_exportTextButton, &QPushButton::clicked, this, [this] { m_model->OnExportText(); });
    // The badge reports clicks; the banner, which the links lie on, does not.
    m_badge->installEventFilter(this);
    m_hashHint->installEventFilter(this);
    // The lambda supplies only the id, leaving the slot's second parameter at its default.
    connect(m_aboutLink, &CStaticHyperLink::linkClicked, this,
            [this](int controlId) { OnLinkClicked(controlId); });
}

// Returns false and leaves the path box alone when the command line named no file.
bool CMarrowbyDlg::LoadCommandLineFile() {
    const auto& file = StartupFile();
    if (!file)
        return false;
    SetPathFromProgram(*file);
    return true;
}

// Watches the badge and the hint line, which are labels and have no click signal. Returning true
// ends the event here. The hint takes a click only while the model's current hint offers an
// action; otherwise the event goes on to QDialog.
bool CMarrowbyDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_badge && event->type() == QEvent::MouseButtonRelease) {
        OnOpenProductPage();
        return true;
    }
    if (watched == m_hashHint && event->type() == QEvent::MouseButtonRelease &&
        m_model->CurrentHint().click != HintClick::None) {
        m_model->OnHintClicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// With the range 1 to 100, position 0 resets the bar, 40 is set as it is and 150 becomes 100. The
// cap is needed because QProgressBar ignores a value outside its range and would keep the old one.
void CMarrowbyDlg::SetProgressPosition(int position) {
    // A position below the range shows the bar empty, one above it full.
    if (position < m_progress->minimum())
        m_progress->reset();
    else
        m_progress->setValue(std::min(position, m_progress->maximum()));
}

// For a label at (300, 200) of 80 by 20 pixels, a frame corner at (100, 50) and a margin of 10,
// the label moves to (200, 150) and the area becomes left 150, top 140, right 329, bottom 169. The
// QRect setters used here move one edge and leave the opposite one in place.
QRect RepaintBehindArea(const QRect& labelOnScreen, const QPoint& frameCorner, int topMargin) {
    QRect area = labelOnScreen.translated(-frameCorner);
    area.setLeft(area.left() - 50);
    area.setTop(area.top() - topMargin);
    area.setRight(area.right() + 50);
    return area;
}

// Both the label's corner and the frame's corner are in screen coordinates, so that they can be
// subtracted. The repaint happens at once, not at the next pass of the event loop.
void CMarrowbyDlg::RepaintBehind(QWidget* label, int topMargin) {
    const QRect labelOnScreen(label->mapToGlobal(QPoint(0, 0)), label->size());
    repaint(RepaintBehindArea(labelOnScreen, frameGeometry().topLeft(), topMargin));
}

// The mask drops the low four bits, so 0x0013 counts as 0x0010. A command constant compared here
// must therefore have those bits clear, or it would never match.
void CMarrowbyDlg::OnSysCommand(int commandId) {
    if ((commandId & 0xFFF0) == ID_SYSMENU_ABOUT) {
        CAboutDlg about(this);
        about.exec();
    } else if ((commandId & 0xFFF0) == ID_SYSMENU_TRUSTED) {
        m_model->OnTrustedKeysAsked();
    }
}

// Ids other than the About link's are ignored, and the result is 0 in either case.
int CMarrowbyDlg::OnLinkClicked(int controlId, int) {
    if (controlId == IDC_ABOUT_LINK) {
        CAboutDlg about(this);
        about.exec();
    }
    return 0;
}

void CMarrowbyDlg::contextMenuEvent(QContextMenuEvent* event) {
    // Where there is no system menu to extend, the About item lives here.
    QMenu menu(this);
    QAction* trusted = menu.addAction(tr(kTrustedMenuText));
    trusted->setObjectName(QStringLiteral("ID_SYSMENU_TRUSTED"));
    QAction* about = menu.addAction(tr(kAboutMenuText));
    about->setObjectName(QStringLiteral("ID_SYSMENU_ABOUT"));
    // Blocks until the menu closes and gives null when it is dismissed, which matches neither
    // action. The actions belong to the menu, so the comparison has to happen while it still
    // exists.
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen == about)
        OnSysCommand(ID_SYSMENU_ABOUT);
    else if (chosen == trusted)
        OnSysCommand(ID_SYSMENU_TRUSTED);
}

} // namespace tamsel
