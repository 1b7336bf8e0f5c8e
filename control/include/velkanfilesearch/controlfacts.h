#pragma once

/// \file
/// What hosts, the registry and the type library know the control by, fixed for ever: plain
/// numbers and texts only, so that the module of either system reads them from here beside any
/// system header.

#include <cstdint>

namespace velkan::facts {

/// A 128-bit identifier's four fields, as a class or interface identifier gives them.
struct GuidFields {
    std::uint32_t data1;  ///< the first group of 8 hexadecimal digits
    std::uint16_t data2;  ///< the second group of 4
    std::uint16_t data3;  ///< the third group of 4
    std::uint8_t data4[8]; ///< the last 2 and 12 digits, a byte each pair
};

/// The control's class identifier.
inline constexpr GuidFields kControlClass = {0x10EEDD5D, 0xAA9F, 0x49F7, {0xA4, 0x7B, 0xCE, 0xE1, 0xC3, 0xDD, 0xA8, 0x11}};
/// The property page's class identifier.
inline constexpr GuidFields kPropPageClass = {0x50CCCA16, 0x8FF6, 0x4AA6, {0x96, 0x7A, 0xA6, 0xAF, 0xBD, 0x6B, 0x45, 0x4E}};
/// The type library's identifier.
inline constexpr GuidFields kTypeLibrary = {0xFEB0DC15, 0x38F5, 0x4C7D, {0xB9, 0xEA, 0x7D, 0xCA, 0xF6, 0xD9, 0x68, 0x8A}};
/// The identifier of the dispatch interface _DVelkanFileSearch.
inline constexpr GuidFields kDispatchInterface = {0xDBA15B8D, 0xD287, 0x4DE0,
                                                  {0x9D, 0x7A, 0x09, 0xAA, 0x69, 0xB9, 0x4B, 0xB7}};
/// The identifier of the event interface _DVelkanFileSearchEvents.
inline constexpr GuidFields kEventInterface = {0x6CFBF7E7, 0x94FA, 0x4EA6, {0x89, 0x28, 0xED, 0x19, 0xF6, 0x2F, 0x98, 0x96}};

/// The control's ProgID.
inline constexpr const char* kControlProgId = "VELKANFILESEARCH.VelkanFileSearchCtrl.1";
/// The property page's ProgID (never registered: containers reach the page by its class).
inline constexpr const char* kPropPageProgId = "VELKANFILESEARCH.VelkanFileSearchPropPage.1";
/// The control's type name, the module's string 1.
inline constexpr const char* kControlTypeName = "VelkanFileSearch Control";
/// The property page's type name, the module's string 2.
inline constexpr const char* kPropPageTypeName = "VelkanFileSearch Property Page";
/// The control's threading model: the host's thread that created it.
inline constexpr const char* kThreadingModel = "Apartment";
/// OLEMISC_SETCLIENTSITEFIRST | ACTIVATEWHENVISIBLE | INSIDEOUT | CANTLINKINSIDE |
/// RECOMPOSEONRESIZE, which the registry records in decimal.
inline constexpr std::uint32_t kMiscStatus = 0x20191;
/// The toolbox picture's bitmap number in the module.
inline constexpr int kToolboxBitmap = 1;

/// The module's file description and product name.
inline constexpr const char* kModuleDescription = "VelkanFileSearch ActiveX Control Module";
/// The module's internal name.
inline constexpr const char* kModuleInternalName = "VelkanFileSearch";
/// The module's file name as its version record gives it.
inline constexpr const char* kModuleFileName = "VelkanFileSearch.OCX";
/// The version record's language: English.
inline constexpr std::uint16_t kVersionLanguage = 0x0409;
/// The version record's code page: Unicode, so that its block is 040904b0.
inline constexpr std::uint16_t kVersionCodePage = 0x04B0;

/// The type library's name.
inline constexpr const char* kLibraryName = "VELKANFILESEARCHLib";
/// The type library's major version.
inline constexpr std::uint16_t kLibraryMajorVersion = 1;
/// The type library's minor version.
inline constexpr std::uint16_t kLibraryMinorVersion = 0;
/// The type library's locale: English.
inline constexpr std::uint32_t kLibraryLocale = 0x409;
/// The type library's help string.
inline constexpr const char* kLibraryHelp = "VelkanFileSearch ActiveX Control module";
/// The dispatch interface's name.
inline constexpr const char* kDispatchName = "_DVelkanFileSearch";
/// The dispatch interface's help string.
inline constexpr const char* kDispatchHelp = "Dispatch interface for VelkanFileSearch Control";
/// The event interface's name.
inline constexpr const char* kEventName = "_DVelkanFileSearchEvents";
/// The event interface's help string.
inline constexpr const char* kEventHelp = "Event interface for VelkanFileSearch Control";
/// The control class's name in the type library.
inline constexpr const char* kClassName = "VelkanFileSearch";
/// The control class's help string.
inline constexpr const char* kClassHelp = "VelkanFileSearch Control";

/// Dispatch identifiers of _DVelkanFileSearch.
enum : std::int32_t {
    kDispidParam = 1,         ///< property param
    kDispidSearch = 2,        ///< property search
    kDispidBanWord = 3,       ///< property banWord
    kDispidSearchBanWord = 4, ///< property SearchBanWord
    kDispidReplaceParam = 5,  ///< property replaceParam
    kDispidVelkanSearch = 6,  ///< method VelkanSearch
    kDispidStopSearch = 7,    ///< method StopSearch
    kDispidAboutBox = -552,   ///< method AboutBox, the standard about-box member
};

/// Dispatch identifiers of _DVelkanFileSearchEvents.
enum : std::int32_t {
    kDispidConnect = 1,  ///< event Connect
    kDispidLogin = 2,    ///< event Login, never raised
    kDispidChkAdult = 3, ///< event ChkAdult, never raised
};

/// A member of a dispatch interface: every property is a BSTR, every method returns nothing and
/// takes BSTR arguments.
struct MemberFact {
    const char* name;          ///< the member's name
    std::int32_t dispid;       ///< its dispatch identifier
    bool isProperty;           ///< a property, or else a method
    const char* parameters[2]; ///< its arguments' names, null where there are fewer
};

/// The members of _DVelkanFileSearch, in the type library's order.
inline constexpr MemberFact kDispatchMembers[] = {
    {"param", kDispidParam, true, {}},
    {"search", kDispidSearch, true, {}},
    {"banWord", kDispidBanWord, true, {}},
    {"SearchBanWord", kDispidSearchBanWord, true, {}},
    {"replaceParam", kDispidReplaceParam, true, {}},
    {"VelkanSearch", kDispidVelkanSearch, false, {"text"}},
    {"StopSearch", kDispidStopSearch, false, {}},
    {"AboutBox", kDispidAboutBox, false, {}},
};

/// The members of _DVelkanFileSearchEvents, in the type library's order.
inline constexpr MemberFact kEventMembers[] = {
    {"Connect", kDispidConnect, false, {"nick", "folder"}},
    {"Login", kDispidLogin, false, {}},
    {"ChkAdult", kDispidChkAdult, false, {}},
};

} // namespace velkan::facts
