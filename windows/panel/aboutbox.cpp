/*
 * Shows the about dialog from the resources: ShowAboutBox runs it modally over owner, and
 * AboutProcedure fills title, version and button text from the search strings on WM_INITDIALOG.
 */
#include "windows/panel/aboutbox.h"

#include "search/abouttext.h"
#include "windows/panel/panelresources.h"
#include "windows/panel/widetext.h"

namespace velkan::windows {

namespace {

INT_PTR CALLBACK AboutProcedure(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        ::SetWindowTextW(window, WideFromUtf8(search::kAboutTitle).c_str());
        ::SetDlgItemTextW(window, VELKAN_IDC_ABOUT_VERSION,
                          WideFromUtf8(search::kAboutVersion).c_str());
        ::SetDlgItemTextW(window, IDOK, WideFromUtf8(search::kAboutOk).c_str());
        return TRUE;
    case WM_COMMAND:
        // OK and Cancel, which Escape and the close box send, both end the dialog with their id.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(window, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

void ShowAboutBox(HINSTANCE resources, HWND owner)
{
    ::DialogBoxParamW(resources, MAKEINTRESOURCEW(VELKAN_IDD_ABOUT), owner, &AboutProcedure, 0);
}

} // namespace velkan::windows
