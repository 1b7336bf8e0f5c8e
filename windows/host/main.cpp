// velkan-host.exe: a plain OLE container that hosts the control by its ProgID, as a Windows
// application does, and can search, list, connect and take a picture without anyone at the
// screen.

#include "control/core/automationstrings.h"
#include "velkanfilesearch/controlfacts.h"
#include "windows/control/bstrtext.h"
#include "windows/control/guidfacts.h"
#include "windows/control/panelaccess.h"
#include "windows/host/consoletext.h"
#include "windows/host/controlsite.h"
#include "windows/host/eventprinter.h"
#include "windows/host/hostoptions.h"
#include "windows/host/windowpicture.h"

#include <ocidl.h>
#include <olectl.h>
#include <shellapi.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace velkan::windows {

namespace {

// Class name shared by the registration in wmain and the CreateWindowExW call in Host.
constexpr wchar_t kWindowClass[] = L"VelkanHostWindow";
constexpr wchar_t kModuleName[] = L"VelkanFileSearch.ocx";

// Converts through UTF-16; on Windows wchar_t is 16 bits, so each char16_t unit copies unchanged
// into the wide string.
std::wstring Wide(const std::string& utf8)
{
    const std::u16string text = core::Utf8ToUtf16(utf8);
    return std::wstring(text.begin(), text.end());
}

// Formats an HRESULT as eight hexadecimal digits, for example E_FAIL gives 0x80004005; the 16-byte
// buffer fits those 10 characters and the terminator.
std::string ErrorText(HRESULT result)
{
    char text[16];
    wsprintfA(text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

// --register and --unregister: the module beside this program, as regsvr32 would call it.
int RegisterModule(bool unregister)
{
    // The directory part of this executable's path ends at its last backslash or slash; with
    // neither, find_last_of gives npos, npos + 1 wraps to 0, and the path becomes the bare module
    // name, left to LoadLibraryW's own search.
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + kModuleName;
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) {
        WriteError("velkan-host: cannot load " + core::Utf16ToUtf8(std::u16string(path.begin(), path.end())) + "\n");
        return 1;
    }
    using Entry = HRESULT(STDAPICALLTYPE*)();
    // The entry point is looked up by the exported name regsvr32 also calls.
    const auto entry = reinterpret_cast<Entry>(
        reinterpret_cast<void*>(GetProcAddress(module, unregister ? "DllUnregisterServer" : "DllRegisterServer")));
    // A module without the export reports E_NOINTERFACE, so the failure message still carries a
    // code.
    const HRESULT result = entry != nullptr ? entry() : E_NOINTERFACE;
    // The module is unloaded right after the single call; the registration it wrote stays.
    FreeLibrary(module);
    if (FAILED(result)) {
        WriteError(std::string("velkan-host: ") + (unregister ? "unregistering" : "registering") + " failed: " +
                   ErrorText(result) + "\n");
        return 1;
    }
    return 0;
}

// Matches the handler type SetMessageHandler takes; the context pointer, passed as null, is
// ignored, and each message goes to standard output instead of a box.
void STDMETHODCALLTYPE PrintMessage(void*, const char* text)
{
    WriteOut("message: " + std::string(text) + "\n");
}

// Writes a property (DISPATCH_PROPERTYPUT) or calls a method with one text, as a script would.
HRESULT InvokeWithText(IDispatch& control, DISPID member, WORD kind, const std::string& utf8)
{
    VARIANT text;
    VariantInit(&text);
    V_VT(&text) = VT_BSTR;
    V_BSTR(&text) = NewBstr(core::Utf8ToUtf16(utf8));
    // A property put needs its lone argument named DISPID_PROPERTYPUT; a method call passes it
    // unnamed, so the named count is 0.
    DISPID named = DISPID_PROPERTYPUT;
    const bool put = kind == DISPATCH_PROPERTYPUT;
    // Fields in order: the arguments, the named-argument ids, argument count 1, named count 1 or
    // 0.
    DISPPARAMS parameters{&text, put ? &named : nullptr, 1, put ? 1U : 0U};
    // No result, exception info or argument error is asked for; only the HRESULT tells success.
    const HRESULT result = control.Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, nullptr,
                                          nullptr, nullptr);
    // Frees the BSTR inside the VARIANT, whatever Invoke returned.
    VariantClear(&text);
    return result;
}

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Posting WM_QUIT is what ends PumpUntil once the user closes the window.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if (message == WM_SIZE) {
        // The control follows the window's client area.
        auto* place = reinterpret_cast<IOleInPlaceObject*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // GWLP_USERDATA holds the in-place object only between successful activation and teardown
        // in Host, so sizes sent while the window is created or destroyed are ignored.
        if (place != nullptr) {
            // The client size is packed into lParam: a 640 by 480 client gives the rectangle 0,0
            // to 640,480, used both as position and clip.
            const RECT bounds{0, 0, LOWORD(lParam), HIWORD(lParam)};
            place->SetObjectRects(&bounds, &bounds);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Runs the window's messages until done says so or the window closes; false at the deadline.
template <class Done> bool PumpUntil(ControlSite& site, std::chrono::steady_clock::time_point deadline, Done done)
{
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT, posted when the window is destroyed, also returns true, so a closed window
            // counts the same as done.
            if (message.message == WM_QUIT) {
                return true;
            }
            IOleInPlaceActiveObject* active = site.ActiveObject();
            // The active control sees each message first so its accelerators work; S_OK means it
            // took the message and normal dispatch is skipped.
            if (active == nullptr || active->TranslateAccelerator(&message) != S_OK) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        // done is checked only after the queue is drained, so every pending event is handled
        // first.
        if (done()) {
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Sleeps until input arrives or at most 100 ms, so done is polled about ten times a second
        // when no messages come; with 30 ms left, it waits 30.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 100)),
                                  QS_ALLINPUT);
    }
}

// References to the one control Host makes, released when Host returns on any path.
struct Interfaces {
    IDispatch* control = nullptr;
    IOleObject* object = nullptr;
    IOleInPlaceObject* place = nullptr;
    IVelkanPanelAccess* access = nullptr;
    IConnectionPoint* events = nullptr;
    // Returned by Advise and handed back to Unadvise.
    DWORD cookie = 0;

    // Ends the event connection first, then closes the object without saving and detaches its
    // client site, and only then drops the references, access first and the IDispatch it was
    // created as last.
    ~Interfaces()
    {
        if (events != nullptr) {
            events->Unadvise(cookie);
            events->Release();
        }
        if (object != nullptr) {
            object->Close(OLECLOSE_NOSAVE);
            object->SetClientSite(nullptr);
        }
        for (IUnknown* held : {static_cast<IUnknown*>(access), static_cast<IUnknown*>(place),
                               static_cast<IUnknown*>(object), static_cast<IUnknown*>(control)}) {
            if (held != nullptr) {
                held->Release();
            }
        }
    }
};

int Host(const HostOptions& options)
{
    const std::wstring progId = Wide(facts::kControlProgId);
    CLSID clsid{};
    Interfaces made;
    // ProgID to CLSID, then an in-process instance asked first for IDispatch; either failure lands
    // in the single error message.
    HRESULT result = CLSIDFromProgID(progId.c_str(), &clsid);
    if (SUCCEEDED(result)) {
        result = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(&made.control));
    }
    if (FAILED(result)) {
        WriteError("velkan-host: cannot create " + std::string(facts::kControlProgId) + " (" + ErrorText(result) +
                   "); register it with regsvr32 or velkan-host --register\n");
        return 1;
    }
    // Each QueryInterface leaves its pointer null on failure; the check below turns any null into
    // an error return, and Interfaces releases what was got.
    made.control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&made.object));
    made.control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&made.place));
    made.control->QueryInterface(IID_IVelkanPanelAccess, reinterpret_cast<void**>(&made.access));
    if (made.object == nullptr || made.place == nullptr || made.access == nullptr) {
        WriteError("velkan-host: the control lacks the interfaces this host needs\n");
        return 1;
    }
    // Optional: a control that supports IPersistStreamInit is told it starts fresh, before any
    // property is set.
    IPersistStreamInit* persist = nullptr;
    if (SUCCEEDED(made.control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
        persist->InitNew();
        persist->Release();
    }
    if (options.appServer) {
        made.access->SetAppServer(options.appServer->first.c_str(), options.appServer->second);
    }
    // Any of these three means nobody watches: the host waits for rest under the timeout, acts,
    // and exits instead of running until closed.
    const bool unattended = options.printRows || options.screenshot || options.connectRow;
    if (unattended) {
        // Nobody is there to close a message box: the message is printed, as velkan-search does.
        made.access->SetMessageHandler(PrintMessage, nullptr);
    }
    // Param is written through IDispatch as a script would; its HRESULT is not checked.
    if (options.param) {
        InvokeWithText(*made.control, facts::kDispidParam, DISPATCH_PROPERTYPUT, *options.param);
    }
    EventPrinter printer(*made.access);
    IConnectionPointContainer* points = nullptr;
    if (SUCCEEDED(made.control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)))) {
        // Without a connection point or a successful Advise, the host simply prints no events.
        if (SUCCEEDED(points->FindConnectionPoint(ToGuid(facts::kEventInterface), &made.events))) {
            made.events->Advise(static_cast<IDispatch*>(&printer), &made.cookie);
        }
        points->Release();
    }

    // The window takes the control's own size.
    SIZEL extent{};
    // GetExtent gives HIMETRIC, hundredths of a millimetre; pixels are extent times dots per inch
    // over 2540, so 12700 wide at 96 dpi makes 480 pixels. On failure the extent stays zero.
    made.object->GetExtent(DVASPECT_CONTENT, &extent);
    HDC screen = GetDC(nullptr);
    RECT frame{0, 0, MulDiv(extent.cx, GetDeviceCaps(screen, LOGPIXELSX), 2540),
               MulDiv(extent.cy, GetDeviceCaps(screen, LOGPIXELSY), 2540)};
    ReleaseDC(nullptr, screen);
    // Grows the rectangle by frame and caption so the client area, not the outer window, gets the
    // control's size.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, kWindowClass, L"velkan-host", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        WriteError("velkan-host: cannot make a window (" + ErrorText(HRESULT_FROM_WIN32(GetLastError())) + ")\n");
        return 1;
    }
    ControlSite site(window);
    // The client site is set before DoVerb, which activates the control in place inside the
    // window's client rectangle.
    made.object->SetClientSite(static_cast<IOleClientSite*>(&site));
    RECT client{};
    GetClientRect(window, &client);
    result = made.object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, window, &client);
    if (FAILED(result)) {
        WriteError("velkan-host: the control would not show itself (" + ErrorText(result) + ")\n");
        DestroyWindow(window);
        return 1;
    }
    // Stored only now, after activation succeeded, so HostProcedure's WM_SIZE can resize the
    // control from here on.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made.place));
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    if (options.search) {
        InvokeWithText(*made.control, facts::kDispidVelkanSearch, DISPATCH_METHOD, *options.search);
    }

    if (!unattended) {
        // Interactive: no deadline and never done, so only closing the window ends the pump; the
        // result is always 0.
        PumpUntil(site, std::chrono::steady_clock::time_point::max(), [] { return false; });
        return 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    // Rest counts only when AtRest succeeds and reports TRUE; a failing call keeps the wait going
    // until the deadline.
    const bool rested = PumpUntil(site, deadline, [&] {
        BOOL atRest = FALSE;
        return SUCCEEDED(made.access->AtRest(&atRest)) && atRest;
    });
    int status = 0;
    if (!rested) {
        WriteError("velkan-host: the search did not come to rest within " + std::to_string(options.timeoutSeconds) +
                   " seconds\n");
        status = 1;
    }
    // Rows are printed only after rest; a timeout prints none, though the connect and screenshot
    // below still run.
    if (options.printRows && rested) {
        int rows = 0;
        // If RowCount fails, rows stays 0 and an empty text is written.
        made.access->RowCount(&rows);
        std::string lines;
        for (int row = 0; row < rows; ++row) {
            BSTR line = nullptr;
            // A row whose line cannot be read is skipped; SysFreeString accepts the null left
            // behind.
            if (SUCCEEDED(made.access->RowLine(row, &line))) {
                lines += Utf8(line) + "\n";
            }
            SysFreeString(line);
        }
        WriteOut(lines);
    }
    if (options.connectRow) {
        if (FAILED(made.access->ConnectToRow(*options.connectRow))) {
            WriteError("velkan-host: there is no row " + std::to_string(*options.connectRow) + "\n");
            status = 1;
        }
        // Whatever the action shows (a message box) is let through before the picture.
        PumpUntil(site, std::chrono::steady_clock::now() + std::chrono::milliseconds(200), [] { return false; });
    }
    if (options.screenshot) {
        // Forces the window and every child to repaint now, so the screen holds the current state
        // when SaveWindowPicture copies it.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        result = SaveWindowPicture(window, Wide(*options.screenshot));
        if (FAILED(result)) {
            WriteError("velkan-host: cannot write " + *options.screenshot + " (" + ErrorText(result) + ")\n");
            status = 1;
        }
    }
    // Deactivate, clear the pointer WM_SIZE reads, then destroy the window; the Interfaces
    // destructor closes and releases afterwards.
    made.place->InPlaceDeactivate();
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
    return status;
}

} // namespace

} // namespace velkan::windows

int wmain(int argc, wchar_t** argv)
{
    using namespace velkan::windows;
    std::vector<std::string> args;
    // argv[0], the program name, is skipped as ParseHostOptions expects.
    for (int i = 1; i < argc; ++i) {
        // wchar_t is UTF-16 on Windows, so the argument is reinterpreted as char16_t text without
        // conversion.
        args.push_back(velkan::core::Utf16ToUtf8(
            std::u16string_view(reinterpret_cast<const char16_t*>(argv[i]), wcslen(argv[i]))));
    }
    auto parsed = ParseHostOptions(args);
    if (const std::string* error = std::get_if<std::string>(&parsed)) {
        WriteError("velkan-host: " + *error + "\n" + kHostUsage);
        // Exit code 2 marks a usage error; Host and RegisterModule return 1 on failure and 0 on
        // success.
        return 2;
    }
    const HostOptions& options = std::get<HostOptions>(parsed);
    if (options.registerModule || options.unregisterModule) {
        // Returns before OLE is started or the window class registered.
        return RegisterModule(options.unregisterModule);
    }
    // Starts OLE on this thread, which the in-place activation in Host relies on.
    if (FAILED(OleInitialize(nullptr))) {
        WriteError("velkan-host: OLE would not start\n");
        return 1;
    }
    WNDCLASSEXW windowClass{sizeof windowClass};
    windowClass.lpfnWndProc = HostProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // System colour brushes are given as the colour index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    // A failed registration shows up later as Host's cannot-make-a-window error.
    RegisterClassExW(&windowClass);
    const int status = Host(options);
    OleUninitialize();
    return status;
}
