/*
 * A COM property page whose dialog, built from this module's resources, edits nothing. Each page
 * holds a module lock from construction to destruction, so the module stays in use while any page
 * exists. Activate creates the dialog as a child of the frame's window and Deactivate destroys it.
 * Show, Move and TranslateAccelerator act on that window only while it exists. GetPageInfo builds
 * its own hidden copy of the dialog to measure it, so a frame can ask for the size before
 * activating the page.
 */
#include "windows/control/propertypage.h"

#include "windows/control/thismodule.h"

namespace velkan::windows {

namespace {

// Dialog and string resources are separate tables, so both can use the number 200.
constexpr int kPageDialog = 200;
constexpr int kPageCaption = 200;

// TRUE for WM_INITDIALOG lets the dialog manager set the default focus; every other message goes
// to default dialog handling.
INT_PTR CALLBACK PageProcedure(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

} // namespace

PropertyPage* PropertyPage::Create()
{
    // The count starts at 1, so the caller owns the single reference.
    return new PropertyPage();
}

PropertyPage::PropertyPage()
{
    LockModule();
}

PropertyPage::~PropertyPage()
{
    // Closes any dialog still open so its window does not outlive the page, then drops the site
    // and the module lock.
    Deactivate();
    if (m_site != nullptr) {
        m_site->Release();
    }
    UnlockModule();
}

STDMETHODIMP PropertyPage::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyPage)) {
        *object = static_cast<IPropertyPage*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) PropertyPage::AddRef()
{
    // The count is atomic, so AddRef and Release may run on different threads.
    return ++m_references;
}

STDMETHODIMP_(ULONG) PropertyPage::Release()
{
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

STDMETHODIMP PropertyPage::SetPageSite(IPropertyPageSite* site)
{
    // The new site is referenced before the old one is released, so passing the same site again
    // never drops it to zero in between.
    if (site != nullptr) {
        site->AddRef();
    }
    if (m_site != nullptr) {
        m_site->Release();
    }
    m_site = site;
    return S_OK;
}

STDMETHODIMP PropertyPage::Activate(HWND parent, LPCRECT bounds, BOOL)
{
    // A second Activate without Deactivate is refused, so the first dialog is not lost.
    if (m_window != nullptr) {
        return E_UNEXPECTED;
    }
    m_window = CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(kPageDialog), parent, PageProcedure, 0);
    if (m_window == nullptr) {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    // With null bounds the dialog keeps the position its template gives.
    if (bounds != nullptr) {
        Move(bounds);
    }
    return S_OK;
}

STDMETHODIMP PropertyPage::Deactivate()
{
    if (m_window != nullptr) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    return S_OK;
}

STDMETHODIMP PropertyPage::GetPageInfo(PROPPAGEINFO* info)
{
    if (info == nullptr) {
        return E_POINTER;
    }
    // The size the dialog template gives, in pixels of its font: a hidden page measures it (a
    // child window needs a parent, the desktop serves).
    RECT size{0, 0, 250, 62};
    HWND measure =
        CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(kPageDialog), GetDesktopWindow(), PageProcedure, 0);
    if (measure != nullptr) {
        // Converts the 250 by 62 dialog units to pixels in the dialog's font; if the measuring
        // window cannot be made, the units are reported unconverted.
        MapDialogRect(measure, &size);
        DestroyWindow(measure);
    }
    wchar_t caption[64] = L"";
    LoadStringW(ThisModule(), kPageCaption, caption, static_cast<int>(std::size(caption)));
    // Bytes include the terminating null: a 7-character caption takes (7 + 1) * 2 = 16 bytes.
    const std::size_t bytes = (wcslen(caption) + 1) * sizeof(wchar_t);
    info->cb = sizeof *info;
    // PROPPAGEINFO strings are CoTaskMemAlloc memory, which the frame frees.
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (info->pszTitle != nullptr) {
        memcpy(info->pszTitle, caption, bytes);
    }
    info->size = {size.right, size.bottom};
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    // The other fields are filled even when the title allocation fails; the caller then gets
    // E_OUTOFMEMORY with a null title.
    return info->pszTitle != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP PropertyPage::SetObjects(ULONG, IUnknown**)
{
    // The page edits nothing, so it keeps none of the objects it is shown for.
    return S_OK;
}

STDMETHODIMP PropertyPage::Show(UINT command)
{
    if (m_window == nullptr) {
        return E_UNEXPECTED;
    }
    ShowWindow(m_window, command);
    return S_OK;
}

STDMETHODIMP PropertyPage::Move(LPCRECT bounds)
{
    if (bounds == nullptr) {
        return E_POINTER;
    }
    if (m_window == nullptr) {
        return E_UNEXPECTED;
    }
    MoveWindow(m_window, bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top, TRUE);
    return S_OK;
}

STDMETHODIMP PropertyPage::IsPageDirty()
{
    // S_FALSE because nothing is ever changed, so Apply has nothing to write.
    return S_FALSE;
}

STDMETHODIMP PropertyPage::Apply()
{
    return S_OK;
}

STDMETHODIMP PropertyPage::Help(LPCOLESTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP PropertyPage::TranslateAccelerator(MSG* message)
{
    if (message == nullptr) {
        return E_POINTER;
    }
    // IsDialogMessageW moves focus on Tab and other dialog keys; S_OK tells the frame the message
    // was used, S_FALSE that it was not.
    return m_window != nullptr && IsDialogMessageW(m_window, message) ? S_OK : S_FALSE;
}

} // namespace velkan::windows
