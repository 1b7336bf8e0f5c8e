// The control's window life: the search panel made in the container's window when it is
// activated in place, placed and sized by the container, and gone when it is deactivated.

#include "windows/control/filesearchcontrol.h"

#include "control/appserver/appserversetting.h"
#include "windows/control/thismodule.h"
#include "windows/panel/searchpanelwindow.h"

namespace velkan::windows {

namespace {

// The container's frame and document window told which object is active (null: none); the
// place the site gives the control, or nothing when it gives no context.
std::optional<RECT> TellFrames(IOleInPlaceSite& site, IOleInPlaceActiveObject* active)
{
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT position{};
    RECT clip{};
    OLEINPLACEFRAMEINFO frameInfo{sizeof frameInfo};
    if (FAILED(site.GetWindowContext(&frame, &document, &position, &clip, &frameInfo))) {
        return std::nullopt;
    }
    for (IOleInPlaceUIWindow* window : {static_cast<IOleInPlaceUIWindow*>(frame), document}) {
        if (window != nullptr) {
            window->SetActiveObject(active, nullptr);
            window->Release();
        }
    }
    return position;
}

// The panel template's font, "돋움" at 10 points, measured as dialogs measure their base units.
SIZE MeasureTemplateFont()
{
    HDC screen = GetDC(nullptr);
    LOGFONTW description{};
    description.lfHeight = -MulDiv(10, GetDeviceCaps(screen, LOGPIXELSY), 72);
    description.lfCharSet = HANGUL_CHARSET;
    wcscpy_s(description.lfFaceName, L"\uB3CB\uC6C0");
    HFONT font = CreateFontIndirectW(&description);
    HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SIZE alphabet{};
    GetTextExtentPoint32W(screen, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &alphabet);
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return {(alphabet.cx / 26 + 1) / 2, metrics.tmHeight};
}

// Every save records the extent: the font is measured once.
SIZE TemplateFontCharacter()
{
    static const SIZE character = MeasureTemplateFont();
    return character;
}

} // namespace

std::optional<core::Extent> FileSearchControl::DefaultExtent() const
{
    if (m_panel) {
        const SIZE pixels = m_panel->TemplateSize();
        if (const std::optional<core::Extent> extent = core::HimetricExtent(pixels.cx, pixels.cy)) {
            return *extent;
        }
    }
    const SIZE character = TemplateFontCharacter();
    return core::TemplateExtent(character.cx, character.cy);
}

HRESULT FileSearchControl::ActivateInPlace(IOleClientSite* site, HWND parent, LPCRECT position)
{
    if (m_panel) {
        if (position != nullptr) {
            m_panel->Move(*position);
        }
        ShowWindow(m_panel->Handle(), SW_SHOW);
        return S_OK;
    }
    RECT bounds = position != nullptr ? *position : RECT{};
    IOleInPlaceSite* inPlaceSite = nullptr;
    if (site != nullptr &&
        SUCCEEDED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlaceSite)))) {
        if (inPlaceSite->CanInPlaceActivate() != S_OK) {
            inPlaceSite->Release();
            return E_FAIL;
        }
        inPlaceSite->OnInPlaceActivate();
        HWND siteWindow = nullptr;
        if (SUCCEEDED(inPlaceSite->GetWindow(&siteWindow))) {
            parent = siteWindow;
        }
        // The frame routes keys to the active object, which lets the panel's dialog see Tab and
        // Enter.
        if (const std::optional<RECT> given = TellFrames(*inPlaceSite, this)) {
            bounds = *given;
        }
        inPlaceSite->OnUIActivate();
    }
    if (parent == nullptr) {
        if (inPlaceSite != nullptr) {
            inPlaceSite->OnInPlaceDeactivate();
            inPlaceSite->Release();
        }
        return E_INVALIDARG;
    }
    m_inPlaceSite = inPlaceSite;

    search::SearchSeams seams;
    if (m_appServer) {
        seams.appServer = *m_appServer;
    } else if (const control::EnvironmentAppServer setting = control::AppServerFromEnvironment(); setting.server) {
        // No host chose a server: the environment may, so that any host can be tried against a
        // local network.
        seams.appServer.host = setting.server->first;
        seams.appServer.port = setting.server->second;
    }
    PanelHooks hooks;
    hooks.connect = [this](const std::string& nick, const std::string& folder) { FireConnect(nick, folder); };
    if (m_messageHandler != nullptr) {
        hooks.showMessage = [handler = m_messageHandler, context = m_messageContext](const std::string& text) {
            handler(context, text.c_str());
        };
    }
    m_panel = std::make_unique<SearchPanelWindow>(ThisModule(), parent, std::move(seams), std::move(hooks));
    m_panel->Move(bounds);
    m_panel->Initialize(m_properties.Startup(m_designMode));
    ShowWindow(m_panel->Handle(), SW_SHOW);
    return S_OK;
}

void FileSearchControl::DestroyPanel()
{
    m_panel.reset();
}

STDMETHODIMP FileSearchControl::GetWindow(HWND* window)
{
    if (window == nullptr) {
        return E_POINTER;
    }
    *window = m_panel ? m_panel->Handle() : nullptr;
    return m_panel ? S_OK : E_FAIL;
}

STDMETHODIMP FileSearchControl::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileSearchControl::InPlaceDeactivate()
{
    if (!m_panel && m_inPlaceSite == nullptr) {
        return S_OK;
    }
    UIDeactivate();
    DestroyPanel();
    if (m_inPlaceSite != nullptr) {
        IOleInPlaceSite* site = m_inPlaceSite;
        m_inPlaceSite = nullptr;
        site->OnInPlaceDeactivate();
        site->Release();
    }
    return S_OK;
}

STDMETHODIMP FileSearchControl::UIDeactivate()
{
    if (m_inPlaceSite == nullptr) {
        return S_OK;
    }
    TellFrames(*m_inPlaceSite, nullptr);
    m_inPlaceSite->OnUIDeactivate(FALSE);
    return S_OK;
}

STDMETHODIMP FileSearchControl::SetObjectRects(LPCRECT position, LPCRECT)
{
    if (position == nullptr) {
        return E_POINTER;
    }
    if (!m_panel) {
        return E_UNEXPECTED;
    }
    m_panel->Move(*position);
    // A size too small or too large to record keeps the extent the container gave before.
    if (const std::optional<core::Extent> extent =
            core::HimetricExtent(position->right - position->left, position->bottom - position->top)) {
        m_properties.SetExtent(*extent);
    }
    return S_OK;
}

STDMETHODIMP FileSearchControl::ReactivateAndUndo()
{
    return INPLACE_E_NOTUNDOABLE;
}

STDMETHODIMP FileSearchControl::TranslateAccelerator(LPMSG message)
{
    if (message == nullptr) {
        return E_POINTER;
    }
    return m_panel && m_panel->TranslateKeyboard(*message) ? S_OK : S_FALSE;
}

STDMETHODIMP FileSearchControl::OnFrameWindowActivate(BOOL)
{
    return S_OK;
}

STDMETHODIMP FileSearchControl::OnDocWindowActivate(BOOL)
{
    return S_OK;
}

STDMETHODIMP FileSearchControl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL)
{
    return S_OK;
}

STDMETHODIMP FileSearchControl::EnableModeless(BOOL)
{
    return S_OK;
}

STDMETHODIMP FileSearchControl::GetControlInfo(CONTROLINFO* info)
{
    if (info == nullptr) {
        return E_POINTER;
    }
    // No mnemonics: the panel's keys reach it through TranslateAccelerator while it is active.
    info->cb = sizeof *info;
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP FileSearchControl::OnMnemonic(MSG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP FileSearchControl::OnAmbientPropertyChange(DISPID dispid)
{
    if (dispid == DISPID_AMBIENT_USERMODE || dispid == DISPID_UNKNOWN) {
        ReadAmbientUserMode();
    }
    return S_OK;
}

STDMETHODIMP FileSearchControl::FreezeEvents(BOOL freeze)
{
    m_freezeCount += freeze ? 1 : -1;
    return S_OK;
}

} // namespace velkan::windows
