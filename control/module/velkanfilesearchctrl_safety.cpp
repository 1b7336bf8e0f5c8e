// The control's safety interface: safe for scripting and for initialisation from untrusted data.

#include "control/module/velkanfilesearchctrl.h"

#include "control/core/safetyoptions.h"

namespace velkan::control {

HRESULT CVelkanFileSearchCtrl::GetInterfaceSafetyOptions(const Guid& iid, std::uint32_t* supported,
                                                         std::uint32_t* enabled)
{
    if (supported == nullptr || enabled == nullptr) {
        return com::E_POINTER;
    }
    void* object = nullptr;
    const HRESULT result = QueryInterface(iid, &object);
    if (object != nullptr) {
        static_cast<com::IUnknown*>(object)->Release();
    }
    // Safe for scripting and for data whatever is asked; the answer still says whether the
    // interface exists.
    *supported = core::kSafetyOptions;
    *enabled = core::kSafetyOptions;
    return result;
}

HRESULT CVelkanFileSearchCtrl::SetInterfaceSafetyOptions(const Guid& iid, std::uint32_t mask, std::uint32_t enabled)
{
    void* object = nullptr;
    const HRESULT result = QueryInterface(iid, &object);
    if (object != nullptr) {
        static_cast<com::IUnknown*>(object)->Release();
    }
    switch (core::SetSafetyOptions(com::Succeeded(result), mask, enabled)) {
    case core::SafetyAnswer::Accepted:
        return com::S_OK;
    case core::SafetyAnswer::NoInterface:
        return com::E_NOINTERFACE;
    case core::SafetyAnswer::Refused:
        break;
    }
    // The control cannot be made unsafe, nor asked about options it does not know.
    return com::E_FAIL;
}

} // namespace velkan::control
