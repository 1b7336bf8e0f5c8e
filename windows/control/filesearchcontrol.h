#pragma once

// The control object as Windows containers and script hosts meet it: automation from the
// registered type library, the event interface through a connection point, the OLE control
// interfaces for in-place activation, persistence through a stream or a property bag, safety
// options, its property page, and the search panel while a container gives it a window.

#include "control/core/controlmembers.h"
#include "control/core/controlproperties.h"
#include "search/appserverendpoint.h"
#include "windows/control/eventconnectionpoint.h"
#include "windows/control/panelaccess.h"

#include <ocidl.h>
#include <objsafe.h>
#include <olectl.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace velkan::windows {

class SearchPanelWindow;

class FileSearchControl final : public IDispatch,
                                public IConnectionPointContainer,
                                public IProvideClassInfo2,
                                public IOleObject,
                                public IOleInPlaceObject,
                                public IOleInPlaceActiveObject,
                                public IOleControl,
                                public IViewObject2,
                                public IPersistStreamInit,
                                public IPersistPropertyBag,
                                public IObjectSafety,
                                public ISpecifyPropertyPages,
                                public IVelkanPanelAccess,
                                private core::ControlActions {
public:
    // A new control holding one reference, the caller's.
    static FileSearchControl* Create();

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                        VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo** info) override;
    STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override;
    STDMETHODIMP GetClientSite(IOleClientSite** site) override;
    STDMETHODIMP SetHostNames(LPCOLESTR application, LPCOLESTR object) override;
    STDMETHODIMP Close(DWORD saveOption) override;
    STDMETHODIMP SetMoniker(DWORD which, IMoniker* moniker) override;
    STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
    STDMETHODIMP InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
    STDMETHODIMP GetClipboardData(DWORD reserved, IDataObject** data) override;
    STDMETHODIMP DoVerb(LONG verb, LPMSG message, IOleClientSite* site, LONG index, HWND parent,
                        LPCRECT position) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override;
    STDMETHODIMP Update() override;
    STDMETHODIMP IsUpToDate() override;
    STDMETHODIMP GetUserClassID(CLSID* clsid) override;
    STDMETHODIMP GetUserType(DWORD form, LPOLESTR* type) override;
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* connection) override;
    STDMETHODIMP Unadvise(DWORD connection) override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** advises) override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE* palette) override;

    // IOleWindow, for IOleInPlaceObject and IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL enter) override;
    // IOleInPlaceObject
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override;
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override;
    // IOleInPlaceActiveObject
    STDMETHODIMP TranslateAccelerator(LPMSG message) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL activate) override;
    STDMETHODIMP OnDocWindowActivate(BOOL activate) override;
    STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame) override;
    STDMETHODIMP EnableModeless(BOOL enable) override;

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) override;
    STDMETHODIMP OnMnemonic(MSG* message) override;
    STDMETHODIMP OnAmbientPropertyChange(DISPID dispid) override;
    STDMETHODIMP FreezeEvents(BOOL freeze) override;

    // IViewObject2
    STDMETHODIMP Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetInfo,
                      HDC target, LPCRECTL bounds, LPCRECTL windowBounds, BOOL(STDMETHODCALLTYPE* cont)(ULONG_PTR),
                      ULONG_PTR continueArgument) override;
    STDMETHODIMP GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetInfo,
                             LOGPALETTE** colours) override;
    STDMETHODIMP Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
    STDMETHODIMP Unfreeze(DWORD freeze) override;
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    STDMETHODIMP GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size) override;

    // IPersist, for IPersistStreamInit and IPersistPropertyBag
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    // IPersistStreamInit
    STDMETHODIMP IsDirty() override;
    STDMETHODIMP Load(LPSTREAM stream) override;
    STDMETHODIMP Save(LPSTREAM stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
    STDMETHODIMP InitNew() override;
    // IPersistPropertyBag
    STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override;
    STDMETHODIMP Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

    // IObjectSafety
    STDMETHODIMP GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override;
    STDMETHODIMP SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;

    // IVelkanPanelAccess
    STDMETHODIMP SetAppServer(const char* host, int port) override;
    STDMETHODIMP SetMessageHandler(PanelMessageHandler handler, void* context) override;
    STDMETHODIMP SetDesignMode(BOOL designMode) override;
    STDMETHODIMP RowCount(int* rows) override;
    STDMETHODIMP AtRest(BOOL* atRest) override;
    STDMETHODIMP RowLine(int row, BSTR* line) override;
    STDMETHODIMP ConnectToRow(int row) override;
    STDMETHODIMP ConnectFolder(BSTR* text) override;

private:
    FileSearchControl();
    ~FileSearchControl();

    // core::ControlActions
    [[nodiscard]] std::string Property(std::int32_t dispid) const override;
    void SetProperty(std::int32_t dispid, std::string value) override;
    void VelkanSearch(const std::string& text) override;
    void StopSearch() override;
    void AboutBox() override;

    // The panel in the container's window, at the given place; S_OK when it already is.
    HRESULT ActivateInPlace(IOleClientSite* site, HWND parent, LPCRECT position);
    void DestroyPanel();
    // Raises Connect with nick and folder in CP949, unless the container froze events, with
    // the selected row's folder at hand for ConnectFolder.
    void FireConnect(const std::string& nick, const std::string& folder);
    // What the container's ambient user-mode property says: a designer starts no search.
    void ReadAmbientUserMode();
    // The template's size in HIMETRIC, from the dialog font's measure; nothing when the font
    // cannot be measured.
    [[nodiscard]] std::optional<core::Extent> DefaultExtent() const;
    // The size the container gave, else the template's.
    [[nodiscard]] std::optional<core::Extent> CurrentExtent() const;

    std::atomic<ULONG> m_references{1};
    core::ControlProperties m_properties;
    EventConnectionPoint m_events;
    ITypeInfo* m_typeInfo = nullptr; // of the dispatch interface, from the module's own library
    IOleClientSite* m_clientSite = nullptr;
    IOleInPlaceSite* m_inPlaceSite = nullptr;
    IOleAdviseHolder* m_oleAdvise = nullptr;
    IAdviseSink* m_viewAdvise = nullptr;
    DWORD m_viewAdviseAspects = 0;
    DWORD m_viewAdviseFlags = 0;
    std::unique_ptr<SearchPanelWindow> m_panel;
    std::optional<search::AppServerEndpoint> m_appServer;
    PanelMessageHandler m_messageHandler = nullptr;
    void* m_messageContext = nullptr;
    bool m_designMode = false;
    int m_freezeCount = 0;
    std::optional<std::u16string> m_connectFolder; // while Connect is being raised
};

} // namespace velkan::windows
