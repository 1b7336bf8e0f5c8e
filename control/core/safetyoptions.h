#pragma once

// The control's safety answers: safe for scripting and for initialisation from untrusted data,
// and never to be made unsafe.

#include <cstdint>

namespace velkan::core {

// INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA.
inline constexpr std::uint32_t kSafeForUntrustedCaller = 0x1;
inline constexpr std::uint32_t kSafeForUntrustedData = 0x2;
inline constexpr std::uint32_t kSafetyOptions = kSafeForUntrustedCaller | kSafeForUntrustedData;

enum class SafetyAnswer { Accepted, NoInterface, Refused };

// What SetInterfaceSafetyOptions answers: the interface must be one the control has, and every
// option asked about must be one it knows and asked on.
SafetyAnswer SetSafetyOptions(bool interfaceKnown, std::uint32_t mask, std::uint32_t enabled);

} // namespace velkan::core
