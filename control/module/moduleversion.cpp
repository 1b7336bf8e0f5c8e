// The module's version information, carried in its own section of the module file where
// velkan-regsvr --module-version reads it without loading the module. Linked into the module
// itself (not through a static library), so that the linker keeps it although nothing refers
// to it.

#include "velkanfilesearch/controlfacts.h"
#include "velkanversion.h"
#include "control/versioninfo/versionrecord.h"

namespace {

using velkan::control::VersionRecordSource;
using velkan::control::VersionString;
using velkan::version::kModuleVersion;
using velkan::version::kModuleVersionText;

constexpr VersionString kStrings[] = {
    {"FileVersion", kModuleVersionText},
    {"ProductVersion", kModuleVersionText},
    {"FileDescription", velkan::facts::kModuleDescription},
    {"ProductName", velkan::facts::kModuleDescription},
    {"InternalName", velkan::facts::kModuleInternalName},
    {"OriginalFilename", velkan::facts::kModuleFileName},
};

constexpr VersionRecordSource kSource = {kModuleVersion, kModuleVersion, velkan::facts::kVersionLanguage,
                                         velkan::facts::kVersionCodePage, kStrings};

[[gnu::used, gnu::section(".velkan.version")]] constexpr auto kRecord =
    velkan::control::EncodeVersionRecord<velkan::control::VersionRecordSize(kSource)>(kSource);

} // namespace
