#include "control/module/controlextent.h"

#include "ui/dialogunits.h"

#include <QGuiApplication>

namespace velkan::control {

std::optional<core::Extent> TemplateExtent()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return std::nullopt;
    }
    // Four and eight dialog units make the font's average character.
    const ui::DialogUnits units(ui::TemplateFont(10));
    return core::TemplateExtent(units.X(4), units.Y(8));
}

} // namespace velkan::control
