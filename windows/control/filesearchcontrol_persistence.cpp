// The control's persistence: a form's stream or a page's property bag, and the modified flag.

#include "windows/control/filesearchcontrol.h"

#include "control/core/automationstrings.h"
#include "windows/control/bstrtext.h"
#include "windows/control/propertystream.h"

namespace velkan::windows {

namespace {

// A container's property bag, the values as automation strings.
class BagExchange final : public core::PropertyExchanger {
public:
    // The log is passed to the bag on reads only.
    BagExchange(IPropertyBag& bag, bool loading, IErrorLog* log) : m_bag(bag), m_loading(loading), m_log(log) {}

    [[nodiscard]] bool IsLoading() const override { return m_loading; }

    std::optional<std::string> Read(std::u16string_view name) override
    {
        const std::wstring key(name.begin(), name.end());
        VARIANT value;
        VariantInit(&value);
        // Asking for VT_BSTR lets the bag convert, and VariantChangeType also covers bags that
        // still answer with another type; for example, a stored number 5 is read as "5".
        V_VT(&value) = VT_BSTR;
        std::optional<std::string> read;
        // A bag lacking the name leaves the property as it was.
        if (SUCCEEDED(m_bag.Read(key.c_str(), &value, m_log)) &&
            SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BSTR))) {
            read = core::AutomationToCp949(BstrText(V_BSTR(&value)));
        }
        VariantClear(&value);
        return read;
    }

    void Write(std::u16string_view name, const std::string& text) override
    {
        const std::wstring key(name.begin(), name.end());
        VARIANT value;
        VariantInit(&value);
        V_VT(&value) = VT_BSTR;
        V_BSTR(&value) = NewBstr(core::Cp949ToAutomation(text));
        // A failed allocation counts as a failed write; later properties are still written.
        const HRESULT result = V_BSTR(&value) != nullptr ? m_bag.Write(key.c_str(), &value) : E_OUTOFMEMORY;
        VariantClear(&value);
        if (FAILED(result) && SUCCEEDED(m_result)) {
            m_result = result;
        }
    }

    // The first failure of a write, S_OK when none failed.
    [[nodiscard]] HRESULT Result() const { return m_result; }

private:
    IPropertyBag& m_bag;
    bool m_loading;
    IErrorLog* m_log;
    HRESULT m_result = S_OK;
};

} // namespace

STDMETHODIMP FileSearchControl::IsDirty()
{
    return m_properties.Modified() ? S_OK : S_FALSE;
}

STDMETHODIMP FileSearchControl::InitNew()
{
    // Nothing has a default to go back to: the five properties keep their values.
    m_properties.SetModified(false);
    return S_OK;
}

STDMETHODIMP FileSearchControl::Load(LPSTREAM stream)
{
    if (stream == nullptr) {
        return E_POINTER;
    }
    // The whole stream is parsed before anything is applied, so a read failure leaves every
    // property untouched.
    PropertyStreamReader reader;
    const HRESULT result = reader.ReadFrom(*stream);
    if (FAILED(result)) {
        return result;
    }
    // Loading passes no default extent; each save passes DefaultExtent instead.
    m_properties.Exchange(reader, std::nullopt);
    return S_OK;
}

STDMETHODIMP FileSearchControl::Save(LPSTREAM stream, BOOL clearDirty)
{
    if (stream == nullptr) {
        return E_POINTER;
    }
    PropertyStreamWriter writer;
    m_properties.Exchange(writer, DefaultExtent());
    const std::vector<unsigned char> bytes = writer.Bytes();
    ULONG written = 0;
    const HRESULT result = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    if (FAILED(result)) {
        return result;
    }
    // A short write is reported as a full medium, and the modified flag stays set.
    if (written != bytes.size()) {
        return STG_E_MEDIUMFULL;
    }
    if (clearDirty) {
        m_properties.SetModified(false);
    }
    return S_OK;
}

STDMETHODIMP FileSearchControl::GetSizeMax(ULARGE_INTEGER* size)
{
    if (size == nullptr) {
        return E_POINTER;
    }
    // The same bytes Save would write are built here, so the size is exact rather than an upper
    // bound.
    PropertyStreamWriter writer;
    m_properties.Exchange(writer, DefaultExtent());
    size->QuadPart = writer.Bytes().size();
    return S_OK;
}

STDMETHODIMP FileSearchControl::Load(IPropertyBag* bag, IErrorLog* log)
{
    if (bag == nullptr) {
        return E_POINTER;
    }
    BagExchange exchange(*bag, true, log);
    m_properties.Exchange(exchange, std::nullopt);
    // Names missing from the bag are not errors, so loading always reports success.
    return S_OK;
}

STDMETHODIMP FileSearchControl::Save(IPropertyBag* bag, BOOL clearDirty, BOOL)
{
    if (bag == nullptr) {
        return E_POINTER;
    }
    BagExchange exchange(*bag, false, nullptr);
    m_properties.Exchange(exchange, DefaultExtent());
    // On a failed write the modified flag stays set, so the container still sees the control as
    // dirty.
    if (FAILED(exchange.Result())) {
        return exchange.Result();
    }
    if (clearDirty) {
        m_properties.SetModified(false);
    }
    return S_OK;
}

} // namespace velkan::windows
