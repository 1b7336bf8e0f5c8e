// The control's persistence: the property exchange with a host's property bag and the
// modified flag.

#include "control/module/velkanfilesearchctrl.h"

#include "control/module/controlextent.h"
#include "control/module/propertyexchange.h"

namespace velkan::control {

using com::S_OK;

void CVelkanFileSearchCtrl::OnResetState()
{
    // Nothing of the control's own state has a default to go back to: the five properties
    // keep their values.
}

HRESULT CVelkanFileSearchCtrl::InitNew()
{
    OnResetState();
    SetModifiedFlag(false);
    return S_OK;
}

HRESULT CVelkanFileSearchCtrl::Load(com::IPropertyBag* bag)
{
    if (bag == nullptr) {
        return com::E_POINTER;
    }
    PropertyExchange exchange(*bag, true);
    m_properties.Exchange(exchange, std::nullopt);
    return S_OK;
}

HRESULT CVelkanFileSearchCtrl::Save(com::IPropertyBag* bag, bool clearDirty, bool)
{
    if (bag == nullptr) {
        return com::E_POINTER;
    }
    PropertyExchange exchange(*bag, false);
    m_properties.Exchange(exchange, TemplateExtent());
    if (com::Failed(exchange.Result())) {
        return exchange.Result();
    }
    if (clearDirty) {
        SetModifiedFlag(false);
    }
    return S_OK;
}

HRESULT CVelkanFileSearchCtrl::IsDirty()
{
    return IsModified() ? S_OK : com::S_FALSE;
}

std::optional<core::Extent> CVelkanFileSearchCtrl::ExtentHimetric() const
{
    const std::optional<core::Extent> given = m_properties.GivenExtent();
    return given ? given : TemplateExtent();
}

} // namespace velkan::control
