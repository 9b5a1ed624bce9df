/*
 * Looks up a template row's text in the translations under kTemplateContext.
 */
#include "gui/app/DialogTemplate.h"

#include <QCoreApplication>

namespace tamsel {

QString TemplateText(const ControlTemplate& row) {
    return QCoreApplication::translate(kTemplateContext, row.text);
}

} // namespace tamsel
