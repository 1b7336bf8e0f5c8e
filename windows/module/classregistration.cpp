/*
 * Writes and removes the control's COM registration under HKEY_CLASSES_ROOT. Entries lists each
 * key, value name and text; RegisterClasses writes them in that order through Write and stops at
 * the first failure; UnregisterClasses deletes the ProgID tree and both class trees, stopping
 * likewise.
 */
#include "windows/module/classregistration.h"

#include "windows/control/guidfacts.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace velkan::windows {

namespace {

// The facts' texts are ASCII.
std::wstring Widen(const char* text)
{
    // Each byte becomes one wide character, which is exact for ASCII only.
    return std::wstring(text, text + std::strlen(text));
}

struct Entry {
    std::wstring key;   // under HKEY_CLASSES_ROOT
    std::wstring name;  // empty for the key's default value
    std::wstring data;
};

std::wstring ClassKey(const facts::GuidFields& clsid)
{
    return L"CLSID\\" + GuidText(clsid);
}

std::vector<Entry> Entries(const std::wstring& modulePath)
{
    const std::wstring progId = Widen(facts::kControlProgId);
    const std::wstring typeName = Widen(facts::kControlTypeName);
    const std::wstring control = ClassKey(facts::kControlClass);
    const std::wstring page = ClassKey(facts::kPropPageClass);
    // Major 1 and minor 0 would give "1.0".
    const std::wstring libraryVersion =
        std::to_wstring(facts::kLibraryMajorVersion) + L"." + std::to_wstring(facts::kLibraryMinorVersion);
    // ProgID keys come first and the page's last, so a failure leaves a leading part of this list
    // written.
    return {
        {progId, {}, typeName},
        {progId + L"\\CLSID", {}, GuidText(facts::kControlClass)},
        {control, {}, typeName},
        {control + L"\\ProgID", {}, progId},
        {control + L"\\InprocServer32", {}, modulePath},
        {control + L"\\InprocServer32", L"ThreadingModel", Widen(facts::kThreadingModel)},
        {control + L"\\ToolboxBitmap32", {}, modulePath + L", " + std::to_wstring(facts::kToolboxBitmap)},
        {control + L"\\MiscStatus", {}, L"0"},
        {control + L"\\MiscStatus\\1", {}, std::to_wstring(facts::kMiscStatus)},
        {control + L"\\Control", {}, {}},
        {control + L"\\TypeLib", {}, GuidText(facts::kTypeLibrary)},
        {control + L"\\Version", {}, libraryVersion},
        // The page: its class and its server, no ProgID and no threading model.
        {page, {}, Widen(facts::kPropPageTypeName)},
        {page + L"\\InprocServer32", {}, modulePath},
    };
}

bool Write(const Entry& entry)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, entry.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The byte count includes the terminator: data "0" is 2 wide characters, 4 bytes; the Control
    // key's empty data gives 2.
    const auto bytes = static_cast<DWORD>((entry.data.size() + 1) * sizeof(wchar_t));
    // A null value name sets the key's default value.
    const LSTATUS status = RegSetValueExW(key, entry.name.empty() ? nullptr : entry.name.c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(entry.data.c_str()), bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool RemoveTree(const std::wstring& key)
{
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    // A missing key counts as removed, so unregistering twice still succeeds.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

} // namespace

bool RegisterClasses(const std::wstring& modulePath)
{
    for (const Entry& entry : Entries(modulePath)) {
        if (!Write(entry)) {
            return false;
        }
    }
    return true;
}

bool UnregisterClasses()
{
    // && stops at the first tree that fails; the trees after it stay.
    return RemoveTree(Widen(facts::kControlProgId)) && RemoveTree(ClassKey(facts::kControlClass)) &&
           RemoveTree(ClassKey(facts::kPropPageClass));
}

} // namespace velkan::windows
