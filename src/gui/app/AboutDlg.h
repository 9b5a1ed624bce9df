// The About box: the program's name and version, a picture and a link to the
// product page. Modal, user-interface thread only.
#pragma once

#include <QDialog>
#include <QFont>

#include "core/paint/DibSurface.h"

class QLabel;

namespace tamsel {

class CStaticHyperLink;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    bool OnInitDialog();
    void keyPressEvent(QKeyEvent* event) override;
    // The whole box is painted with the shaded face, with fresh noise.
    void paintEvent(QPaintEvent* event) override;

private:
    CDibSurface m_background;
    CStaticHyperLink* m_siteLink = nullptr;
    QLabel* m_title = nullptr;
    QFont m_titleFont;
};

} // namespace tamsel
