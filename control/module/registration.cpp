/*
 * Writes the registry entries that register the control module, and removes them again.
 * RegisterServer and UnregisterServer each run two steps through a RegistryStore, the type library
 * first and then the classes. Each step loads the registry, applies one edit and saves only if the
 * edit changed something. FileRegistryStore takes the registry file's lock on its first load and
 * keeps it in m_lock, so both steps of one call run under one lock. The InFile functions bind a
 * store to a path, and unregistering from a file that does not exist succeeds at once.
 */
#include "control/module/registration.h"

#include "velkanfilesearch/bstrconvert.h"
#include "control/module/typelibrary.h"

#include <functional>

namespace velkan::control {

using registry::ClassesRootKey;
using registry::RegistryFile;

namespace {


// TypeLib\<libid>\<major>.<minor> under the classes root, the same key IsTypeLibraryRegistered
// looks for, so removing it removes everything AddTypeLibraryEntries writes below it.
std::string TypeLibraryKey()
{
    return ClassesRootKey("TypeLib\\" + LIBID_VELKANFILESEARCHLib.ToString() + "\\" + TypeLibraryVersionKey());
}

// CLSID\<clsid> under the classes root; the control and its property page each get one such key.
std::string ClassKey(const Guid& clsid)
{
    return ClassesRootKey("CLSID\\" + clsid.ToString());
}

// Loads, edits, and saves when the edit changed anything.
bool RunStep(RegistryStore& store, const std::function<void(RegistryFile&)>& edit, std::string* reason)
{
    std::optional<RegistryFile> registry = store.Load(reason);
    if (!registry) {
        return false;
    }
    // The copy lets the step see whether the edit changed anything: when the edited registry still
    // equals it, the step succeeds without a save.
    const RegistryFile before = *registry;
    edit(*registry);
    // Short-circuit: Save runs only when the registry differs, and its failure then fails the
    // step.
    return *registry == before || store.Save(*registry, reason);
}

} // namespace

bool FileRegistryStore::Lock(std::string* error)
{
    // The lock is taken only once. The second step's load and save reuse it, so they do not wait
    // again and no other writer can act between the steps.
    if (!m_lock) {
        m_lock = registry::RegistryLock::Take(m_path, m_wait, error);
    }
    return m_lock.has_value();
}

std::optional<RegistryFile> FileRegistryStore::Load(std::string* error)
{
    if (!Lock(error)) {
        return std::nullopt;
    }
    // Reads through the file the held lock opened, not by the path again.
    return RegistryFile::Load(m_lock->File(), error);
}

bool FileRegistryStore::Save(const RegistryFile& registry, std::string* error)
{
    // A Save with no earlier Load still takes the lock first; a failure to lock fails the save
    // with its reason.
    return Lock(error) && registry.Save(*m_lock, error);
}

std::string TypeLibraryPlatformKey()
{
    // Chosen by pointer size: 8-byte pointers give "linux64", anything else "linux32".
    return sizeof(void*) == 8 ? "linux64" : "linux32";
}

void AddTypeLibraryEntries(RegistryFile& registry, const std::string& modulePath)
{
    const std::string key = TypeLibraryKey();
    registry.SetString(key, {}, com::ToUtf8(VelkanTypeLibrary().helpString));
    // Under locale key "0", the platform key's default value is the module's path.
    registry.SetString(key + "\\0\\" + TypeLibraryPlatformKey(), {}, modulePath);
    registry.SetString(key + "\\FLAGS", {}, "0");
    registry.SetString(key + "\\HELPDIR", {}, "");
}

void RemoveTypeLibraryEntries(RegistryFile& registry)
{
    registry.RemoveKey(TypeLibraryKey());
}

void AddClassEntries(RegistryFile& registry, const std::string& modulePath)
{
    const std::string controlProgId = ClassesRootKey(kControlProgId);
    const std::string control = ClassKey(CLSID_VelkanFileSearch);
    registry.SetString(controlProgId, {}, facts::kControlTypeName);
    registry.SetString(controlProgId + "\\CLSID", {}, CLSID_VelkanFileSearch.ToString());
    registry.SetString(control, {}, facts::kControlTypeName);
    registry.SetString(control + "\\ProgID", {}, kControlProgId);
    registry.SetString(control + "\\InprocServer32", {}, modulePath);
    // ThreadingModel is a named value on the InprocServer32 key, beside its default value, the
    // path.
    registry.SetString(control + "\\InprocServer32", "ThreadingModel", facts::kThreadingModel);
    // Path and resource number joined by ", "; for example, "/opt/m.so" and 7 give "/opt/m.so, 7".
    registry.SetString(control + "\\ToolboxBitmap32", {}, modulePath + ", " + std::to_string(facts::kToolboxBitmap));
    registry.SetString(control + "\\MiscStatus", {}, "0");
    registry.SetString(control + "\\MiscStatus\\1", {}, std::to_string(facts::kMiscStatus));
    registry.SetString(control + "\\Control", {}, "");
    registry.SetString(control + "\\TypeLib", {}, LIBID_VELKANFILESEARCHLib.ToString());
    registry.SetString(control + "\\Version", {}, TypeLibraryVersionKey());

    // The page: its class key and its server, no ProgID.
    const std::string page = ClassKey(CLSID_VelkanFileSearchPropPage);
    registry.SetString(page, {}, facts::kPropPageTypeName);
    registry.SetString(page + "\\InprocServer32", {}, modulePath);
}

void RemoveClassEntries(RegistryFile& registry)
{
    registry.RemoveKey(ClassesRootKey(kControlProgId));
    registry.RemoveKey(ClassKey(CLSID_VelkanFileSearch));
    registry.RemoveKey(ClassKey(CLSID_VelkanFileSearchPropPage));
    registry.RemoveKey(ClassesRootKey(kPropPageProgId)); // left by older builds
}

HRESULT RegisterServer(const std::string& modulePath, RegistryStore& store, std::string* reason)
{
    // The registry file holds one value a line: a path with a line break in it would write
    // entries that name another module, or no module at all. The type library step, first,
    // refuses it before anything is written.
    if (modulePath.find_first_of("\r\n") != std::string::npos) {
        if (reason != nullptr) {
            *reason = "the module's path holds a line break, which the registry file cannot record";
        }
        return com::SELFREG_E_TYPELIB;
    }
    // The type library step runs first. If it fails, nothing of the class step is written; if the
    // class step fails, the type library entries it left stay in place.
    if (!RunStep(store, [&](RegistryFile& registry) { AddTypeLibraryEntries(registry, modulePath); }, reason)) {
        return com::SELFREG_E_TYPELIB;
    }
    if (!RunStep(store, [&](RegistryFile& registry) { AddClassEntries(registry, modulePath); }, reason)) {
        return com::SELFREG_E_CLASS;
    }
    return com::S_OK;
}

HRESULT UnregisterServer(RegistryStore& store, std::string* reason)
{
    // Same order as registering, with the same two failure codes.
    if (!RunStep(store, RemoveTypeLibraryEntries, reason)) {
        return com::SELFREG_E_TYPELIB;
    }
    if (!RunStep(store, RemoveClassEntries, reason)) {
        return com::SELFREG_E_CLASS;
    }
    return com::S_OK;
}

HRESULT RegisterServerInFile(const std::string& modulePath, const std::filesystem::path& registryPath,
                             std::string* reason)
{
    FileRegistryStore store(registryPath);
    return RegisterServer(modulePath, store, reason);
}

HRESULT UnregisterServerInFile(const std::filesystem::path& registryPath, std::string* reason)
{
    std::error_code code;
    // Only a definite "not there" skips the work. When existence cannot be determined, code is set
    // and the store's lock or load reports the problem instead.
    if (!std::filesystem::exists(registryPath, code) && !code) {
        return com::S_OK;
    }
    FileRegistryStore store(registryPath);
    return UnregisterServer(store, reason);
}

} // namespace velkan::control
