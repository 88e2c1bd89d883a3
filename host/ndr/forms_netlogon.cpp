// Hand-written wire forms of the Netlogon types that depart from the rules.
#include "host/ndr/walk.h"

namespace kelta::ndr {

std::span<const Form> netlogon_forms() {
    return {};
}
std::span<const MemberForm> netlogon_member_forms() {
    return {};
}

} // namespace kelta::ndr
