// The control's safety interface: safe for scripting and for initialisation from untrusted data.

#include "windows/control/filesearchcontrol.h"

#include "control/core/safetyoptions.h"

namespace velkan::windows {

namespace {

bool Answers(IUnknown& object, REFIID iid)
{
    IUnknown* found = nullptr;
    if (FAILED(object.QueryInterface(iid, reinterpret_cast<void**>(&found)))) {
        return false;
    }
    found->Release();
    return true;
}

} // namespace

STDMETHODIMP FileSearchControl::GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled)
{
    if (supported == nullptr || enabled == nullptr) {
        return E_POINTER;
    }
    // Safe for scripting and for data whatever is asked; the answer still says whether the
    // interface exists.
    *supported = core::kSafetyOptions;
    *enabled = core::kSafetyOptions;
    return Answers(*static_cast<IDispatch*>(this), iid) ? S_OK : E_NOINTERFACE;
}

STDMETHODIMP FileSearchControl::SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled)
{
    switch (core::SetSafetyOptions(Answers(*static_cast<IDispatch*>(this), iid), mask, enabled)) {
    case core::SafetyAnswer::Accepted:
        return S_OK;
    case core::SafetyAnswer::NoInterface:
        return E_NOINTERFACE;
    case core::SafetyAnswer::Refused:
        break;
    }
    // The control cannot be made unsafe, nor asked about options it does not know.
    return E_FAIL;
}

} // namespace velkan::windows
