#pragma once

// The factory COM asks for a class's objects; the module keeps one for each class it serves.

#include <unknwn.h>
#include <windows.h>

namespace velkan::windows {

class ClassFactory final : public IClassFactory {
public:
    // Makes a new object holding one reference, or null when memory runs out.
    using Maker = IUnknown* (*)();

    explicit constexpr ClassFactory(Maker make) : m_make(make) {}

    // Lives as long as the module: its references only keep the module loaded.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    Maker m_make;
};

} // namespace velkan::windows
