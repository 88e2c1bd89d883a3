#include "host/status/status.h"

#include <algorithm>
#include <array>
#include <cstddef>

// The rows mirror data/status-codes.tsv (kind, code, name), plus the NTSTATUS
// codes that our own transport reports for local conditions. Each table must
// be sorted by code with no duplicates: lookups are binary searches, and the
// static_asserts below refuse to build a table that breaks that.

namespace kelta::status {
namespace {

constexpr std::array kNt{
    Entry{0x00000000, "STATUS_SUCCESS", "Success"},
    Entry{0x00000105, "STATUS_MORE_ENTRIES", "More entries are available"},
    Entry{0x00000107, "STATUS_SOME_NOT_MAPPED", "Some of the names or identifiers could not be mapped"},
    Entry{0x80000005, "STATUS_BUFFER_OVERFLOW", "The data did not fit in the buffer"},
    Entry{0x8000001A, "STATUS_NO_MORE_ENTRIES", "No more entries are available"},
    Entry{0xC0000001, "STATUS_UNSUCCESSFUL", "The operation failed"},
    Entry{0xC0000002, "STATUS_NOT_IMPLEMENTED", "The operation is not implemented"},
    Entry{0xC0000003, "STATUS_INVALID_INFO_CLASS", "Invalid information class"},
    Entry{0xC000000D, "STATUS_INVALID_PARAMETER", "Invalid parameter"},
    Entry{0xC0000017, "STATUS_NO_MEMORY", "Out of memory"},
    Entry{0xC0000022, "STATUS_ACCESS_DENIED", "Access denied"},
    Entry{0xC0000023, "STATUS_BUFFER_TOO_SMALL", "The buffer is too small"},
    Entry{0xC000005E, "STATUS_NO_LOGON_SERVERS", "No logon servers are available"},
    Entry{0xC0000062, "STATUS_INVALID_ACCOUNT_NAME", "The account name is invalid"},
    Entry{0xC0000064, "STATUS_NO_SUCH_USER", "No such user"},
    Entry{0xC0000066, "STATUS_NO_SUCH_GROUP", "No such group"},
    Entry{0xC000006A, "STATUS_WRONG_PASSWORD", "Wrong password"},
    Entry{0xC000006C, "STATUS_PASSWORD_RESTRICTION", "The password does not meet the password policy"},
    Entry{0xC000006D, "STATUS_LOGON_FAILURE", "Logon failure: unknown user name or bad password"},
    Entry{0xC000006E, "STATUS_ACCOUNT_RESTRICTION", "Account restrictions prevent this logon"},
    Entry{0xC000006F, "STATUS_INVALID_LOGON_HOURS", "Logon is not allowed at this time"},
    Entry{0xC0000070, "STATUS_INVALID_WORKSTATION", "Logon is not allowed from this workstation"},
    Entry{0xC0000071, "STATUS_PASSWORD_EXPIRED", "The password has expired"},
    Entry{0xC0000072, "STATUS_ACCOUNT_DISABLED", "The account is disabled"},
    Entry{0xC0000073, "STATUS_NONE_MAPPED", "None of the names or identifiers could be mapped"},
    Entry{0xC0000078, "STATUS_INVALID_SID", "Invalid security identifier"},
    Entry{0xC000009A, "STATUS_INSUFFICIENT_RESOURCES", "Insufficient system resources"},
    Entry{0xC00000B5, "STATUS_IO_TIMEOUT", "The operation timed out"},
    Entry{0xC00000BB, "STATUS_NOT_SUPPORTED", "The request is not supported"},
    Entry{0xC00000C3, "STATUS_INVALID_NETWORK_RESPONSE", "The peer sent an invalid response"},
    Entry{0xC00000CC, "STATUS_BAD_NETWORK_NAME", "The network name cannot be found"},
    Entry{0xC00000DE, "STATUS_INVALID_DOMAIN_ROLE", "The domain role does not allow this operation"},
    Entry{0xC00000DF, "STATUS_NO_SUCH_DOMAIN", "No such domain"},
    Entry{0xC00000E5, "STATUS_INTERNAL_ERROR", "Internal error"},
    Entry{0xC0000120, "STATUS_CANCELLED", "The operation was cancelled"},
    Entry{0xC0000122, "STATUS_INVALID_COMPUTER_NAME", "The computer name is invalid"},
    Entry{0xC0000134, "STATUS_SYNCHRONIZATION_REQUIRED", "The account database must be synchronized first"},
    Entry{0xC0000148, "STATUS_INVALID_LEVEL", "Invalid information level"},
    Entry{0xC000018A, "STATUS_NO_TRUST_LSA_SECRET", "No trust secret is stored for this machine"},
    Entry{0xC000018B, "STATUS_NO_TRUST_SAM_ACCOUNT", "The domain has no trust account for this machine"},
    Entry{0xC000018C, "STATUS_TRUSTED_DOMAIN_FAILURE", "The trust with the domain failed"},
    Entry{0xC000018D, "STATUS_TRUSTED_RELATIONSHIP_FAILURE", "The trust relationship failed"},
    Entry{0xC0000192, "STATUS_NETLOGON_NOT_STARTED", "The logon service is not running"},
    Entry{0xC0000193, "STATUS_ACCOUNT_EXPIRED", "The account has expired"},
    Entry{0xC0000198, "STATUS_NOLOGON_INTERDOMAIN_TRUST_ACCOUNT",
          "Cannot log on with an interdomain trust account"},
    Entry{0xC0000199, "STATUS_NOLOGON_WORKSTATION_TRUST_ACCOUNT",
          "Cannot log on with a workstation trust account"},
    Entry{0xC000019A, "STATUS_NOLOGON_SERVER_TRUST_ACCOUNT", "Cannot log on with a server trust account"},
    Entry{0xC000020C, "STATUS_CONNECTION_DISCONNECTED", "The connection was closed"},
    Entry{0xC000020D, "STATUS_CONNECTION_RESET", "The connection was reset"},
    Entry{0xC0000224, "STATUS_PASSWORD_MUST_CHANGE", "The password must be changed before logging on"},
    Entry{0xC0000233, "STATUS_DOMAIN_CONTROLLER_NOT_FOUND", "No domain controller could be found"},
    Entry{0xC0000234, "STATUS_ACCOUNT_LOCKED_OUT", "The account is locked out"},
    Entry{0xC0000236, "STATUS_CONNECTION_REFUSED", "The connection was refused"},
    Entry{0xC000023D, "STATUS_HOST_UNREACHABLE", "The host is unreachable"},
    Entry{0xC0000388, "STATUS_DOWNGRADE_DETECTED", "A security downgrade was detected"},
    Entry{0xC0020012, "RPC_NT_UNKNOWN_IF", "The server does not offer this interface"},
    Entry{0xC002001B, "RPC_NT_CALL_FAILED", "The remote call failed"},
    Entry{0xC002001D, "RPC_NT_PROTOCOL_ERROR", "RPC protocol error"},
    Entry{0xC002002E, "RPC_NT_PROCNUM_OUT_OF_RANGE", "The operation number is out of range"},
    Entry{0xC0020036, "EPT_NT_NOT_REGISTERED", "The endpoint mapper has no such endpoint"},
    Entry{0xC003000C, "RPC_NT_BAD_STUB_DATA", "The call carried malformed data"},
};

constexpr std::array kWerror{
    Entry{0x00000000, "ERROR_SUCCESS", "Success"},
    Entry{0x00000005, "ERROR_ACCESS_DENIED", "Access denied"},
    Entry{0x00000008, "ERROR_NOT_ENOUGH_MEMORY", "Not enough memory"},
    Entry{0x00000032, "ERROR_NOT_SUPPORTED", "The request is not supported"},
    Entry{0x00000057, "ERROR_INVALID_PARAMETER", "Invalid parameter"},
    Entry{0x00000078, "ERROR_CALL_NOT_IMPLEMENTED", "The call is not implemented"},
    Entry{0x0000007B, "ERROR_INVALID_NAME", "Invalid name"},
    Entry{0x0000007C, "ERROR_INVALID_LEVEL", "Invalid information level"},
    Entry{0x000000EA, "ERROR_MORE_DATA", "More data is available"},
    Entry{0x000003EC, "ERROR_INVALID_FLAGS", "Invalid flags"},
    Entry{0x000004BA, "ERROR_INVALID_COMPUTERNAME", "The computer name is invalid"},
    Entry{0x000004BC, "ERROR_INVALID_DOMAINNAME", "The domain name is invalid"},
    Entry{0x0000051F, "ERROR_NO_LOGON_SERVERS", "No logon servers are available"},
    Entry{0x00000525, "ERROR_NO_SUCH_USER", "No such user"},
    Entry{0x0000054A, "ERROR_INVALID_DOMAIN_ROLE", "The domain role does not allow this operation"},
    Entry{0x0000054B, "ERROR_NO_SUCH_DOMAIN", "No such domain"},
    Entry{0x000006FA, "ERROR_NO_TRUST_LSA_SECRET", "No trust secret is stored for this machine"},
    Entry{0x000006FB, "ERROR_NO_TRUST_SAM_ACCOUNT", "The domain has no trust account for this machine"},
    Entry{0x000006FC, "ERROR_TRUSTED_DOMAIN_FAILURE", "The trust with the domain failed"},
    Entry{0x000006FD, "ERROR_TRUSTED_RELATIONSHIP_FAILURE", "The trust relationship failed"},
    Entry{0x00000700, "ERROR_NETLOGON_NOT_STARTED", "The logon service is not running"},
    Entry{0x00000774, "ERROR_DOMAIN_CONTROLLER_NOT_FOUND", "No domain controller could be found"},
    Entry{0x0000077F, "ERROR_NO_SITENAME", "The machine is not in any site"},
};

template <std::size_t N> constexpr bool strictly_ascending(const std::array<Entry, N>& t) {
    for (std::size_t i = 1; i < N; ++i) {
        if (t[i - 1].code >= t[i].code) {
            return false;
        }
    }
    return true;
}

static_assert(strictly_ascending(kNt), "NTSTATUS table must be sorted by code without duplicates");
static_assert(strictly_ascending(kWerror), "WERROR table must be sorted by code without duplicates");

const Entry* lookup(std::span<const Entry> table, uint32_t code) noexcept {
    auto it = std::lower_bound(table.begin(), table.end(), code,
                               [](const Entry& e, uint32_t c) { return e.code < c; });
    if (it == table.end() || it->code != code) {
        return nullptr;
    }
    return &*it;
}

// Renders "<prefix>0x%08x" into the next slot of this thread's ring. The ring
// lets a caller hold a few hex texts at once (e.g. two in one message) without
// the second overwriting the first.
const char* hex_text(const char* prefix, uint32_t code) noexcept {
    constexpr std::size_t kSlot = 32;
    thread_local char ring[kHexRingSize][kSlot];
    thread_local unsigned next = 0;

    char* out = ring[next];
    next = (next + 1) % kHexRingSize;

    std::size_t n = 0;
    while (prefix[n] != '\0' && n < kSlot - 11) {
        out[n] = prefix[n];
        ++n;
    }
    out[n++] = '0';
    out[n++] = 'x';
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int shift = 28; shift >= 0; shift -= 4) {
        out[n++] = kDigits[(code >> shift) & 0xF];
    }
    out[n] = '\0';
    return out;
}

} // namespace

std::span<const Entry> nt_table() noexcept {
    return kNt;
}
std::span<const Entry> werror_table() noexcept {
    return kWerror;
}

} // namespace kelta::status

const char* get_friendly_nt_error_msg(uint32_t code) noexcept {
    using namespace kelta::status;
    if (const Entry* e = lookup(kNt, code)) {
        return e->text;
    }
    return hex_text("NT code ", code);
}

const char* win_errstr(uint32_t code) noexcept {
    using namespace kelta::status;
    if (const Entry* e = lookup(kWerror, code)) {
        return e->name;
    }
    return hex_text("WERROR ", code);
}

const char* nt_status_name(uint32_t code) noexcept {
    using namespace kelta::status;
    const Entry* e = lookup(kNt, code);
    return e != nullptr ? e->name : nullptr;
}
