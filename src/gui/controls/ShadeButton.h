// A push button, check box or radio button that paints itself: the shaded
// face (a lighter copy while the pointer is over it, moved one pixel while
// pressed or checked), 3-D borders, dotted focus lines, an icon with its own
// hot and disabled images, and the caption in a colour of the owner's choice
// (another while hot). Every paint is composed off-screen and copied once.
// Hot means the pointer is over the button, never the keyboard focus. A push
// button keeps QPushButton's default-button and Enter handling.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QPushButton>

#include "core/paint/DibSurface.h"

namespace tamsel {

class CxShadeButton : public QPushButton {
    Q_OBJECT
public:
    enum Kind { KIND_PUSH = 0, KIND_CHECKBOX = 2, KIND_RADIO = 4 };
    enum IconPlacement { ICON_LEFT = 256, ICON_CENTRE = 768 };
    // How the button looks besides its kind.
    enum Look { PushLike = 0x1000, Flat = 0x8000, AlignLeft = 0x100, AlignRight = 0x200 };

    explicit CxShadeButton(const QString& caption = {}, QWidget* parent = nullptr,
                           Kind kind = KIND_PUSH, int look = 0);

    // The caption's font: face, character-cell height in pixels, weight
    // (400 normal, 700 bold), italic, underline.
    bool SetCaptionFont(const QString& face, int height, int weight, bool italic, bool underline);
    // The tooltip, and the one shown while checked when that is not empty.
    void SetTips(const QString& text, const QString& checkedText = {});
    // Builds the faces from the button's current size and the given colours.
    void BuildFaces(const FaceColors& colors);
    // The icons by their resource ids (0: none); indent moves a left icon.
    void LoadIcons(int normalId, int placement, int disabledId, int hotId, int indent);

    Kind GetKind() const { return m_kind; }
    bool IsHot() const { return m_hot; }
    bool IsBordered() const { return m_bordered != 0; }
    bool IsPushLook() const { return m_pushLook; }
    bool IsFlat() const { return m_flatLook; }
    QRect IconRect() const { return m_iconRect; }
    const CDibSurface& FaceNormal() const { return m_faceNormal; }
    const CDibSurface& FaceHot() const { return m_faceHot; }
    const CDibSurface& FacePressed() const { return m_facePressed; }
    const CDibSurface& FocusLineH() const { return m_focusLineH; }
    const CDibSurface& FocusLineV() const { return m_focusLineV; }
    // The caption colour of the last paint.
    COLORREF PaintedCaptionColor() const { return m_paintedCaptionColor; }

    COLORREF m_captionColor = kBlack;
    COLORREF m_hotCaptionColor = MakeColorRef(255, 0, 0);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Draw(QPainter& painter);
    void DrawEdge(QPainter& painter, const QRect& rect, bool raised) const;
    void DrawFrame(QPainter& painter, const QRect& rect, COLORREF topLeft,
                   COLORREF bottomRight) const;
    void UpdateTip();

    QFont m_captionFont;
    bool m_hasCaptionFont = false;
    QString m_tipText;
    QString m_tipTextChecked;
    bool m_pushLook = false;
    Kind m_kind = KIND_PUSH;
    CDibSurface m_faceNormal;
    CDibSurface m_facePressed;
    CDibSurface m_faceDisabled;
    CDibSurface m_faceHot;
    CDibSurface m_focusLineH;
    CDibSurface m_focusLineV;
    FaceColors m_colors{};
    bool m_hot = false;
    short m_focusInset = 4;
    int m_bordered = 1;
    QPixmap m_iconNormal;
    QPixmap m_iconHot;
    QPixmap m_iconDisabled;
    QRect m_iconRect;
    Qt::Alignment m_textFormat = Qt::AlignHCenter;
    int m_iconPlacement = ICON_CENTRE;
    bool m_flatLook = false;
    COLORREF m_paintedCaptionColor = 0;
};

} // namespace tamsel
