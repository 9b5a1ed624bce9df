// The layout of Tamsel's dialogs, in dialog units, as data: one row a control,
// in template order, which is also the tab order.
#pragma once

#include <cmath>
#include <span>

#include "core/dialog/UiText.h"
#include "core/product/Translatable.h"

namespace tamsel {

enum class ControlKind {
    DefaultButton,
    Button,
    Picture,
    TextLeft,
    TextRight,
    TextCentre,
    GroupBox,
    EditBox,
    ProgressBar,
    EtchedLine,
};

enum ControlStyle : unsigned {
    StyleNone = 0,
    StyleBorder = 1 << 0,       // a thin black border
    StyleDoubleBorder = 1 << 1, // a raised double border
    StyleHidden = 1 << 2,
    StyleNoWordWrap = 1 << 3,
    StyleSunken = 1 << 4,
    StyleTabStop = 1 << 5,
};

struct ControlTemplate {
    int id;
    const char* name; // the object name, also the accessible name's source
    ControlKind kind;
    const char* text;
    int x, y, width, height; // dialog units
    unsigned style;
};

// Base units of the 8-point dialog font at 96 DPI: 1 horizontal unit is 6/4 px,
// 1 vertical unit 13/8 px, rounded to the nearest pixel (halves to even, which
// gives the 760 x 590 client area and the 110-pixel banner).
inline int UnitsToPixelsX(int units) {
    return static_cast<int>(std::nearbyint(units * 6 / 4.0));
}
inline int UnitsToPixelsY(int units) {
    return static_cast<int>(std::nearbyint(units * 13 / 8.0));
}

// The context the controls' texts are translated in.
inline constexpr const char* kTemplateContext = "tamsel::DialogTemplate";

std::span<const ControlTemplate> MainDialogTemplate();

// The tip a control of the main dialog shows under the pointer, in English
// (translated in the main dialog's context); null for none.
const char* ControlTip(int id);
// The name a screen reader gives a control of the main dialog whose own
// text does not name it (a box, a value, a picture, a button with an icon),
// in English as ControlTip; null when its text names it.
const char* AccessibleName(int id);

// The icons a shade button of the main dialog shows (their resource
// numbers) and where: at the left, indent pixels inside the focus line, the
// caption beside it; or centred, the caption below it. The hot icon is two
// pixels larger than the normal one and drawn from the same corner.
struct ButtonIcons {
    int normal = 0;
    int hot = 0;
    int disabled = 0;
    bool left = false;
    int indent = 0;
};
// Null for a button without icons.
const ButtonIcons* ButtonIconsFor(int id);

std::span<const ControlTemplate> AboutDialogTemplate();

inline constexpr int kMainDialogUnitsWidth = 507;
inline constexpr int kMainDialogUnitsHeight = 363;
inline constexpr int kAboutDialogUnitsWidth = 239;
inline constexpr int kAboutDialogUnitsHeight = 141;

} // namespace tamsel
