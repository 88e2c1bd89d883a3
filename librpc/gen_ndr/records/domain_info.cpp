#include "librpc/gen_ndr/records/domain_info.h"
#include "librpc/gen_ndr/records/describe.h"

using namespace kelta;

static constexpr auto netr_trust_extension_info_rows =
    KELTA_ROWS(netr_trust_extension_info, M(flags, "netr_TrustFlags"), M(parent_index),
               M(trust_type, "lsa_TrustType"), M(trust_attributes, "lsa_TrustAttributes"));
KELTA_STRUCT(netr_trust_extension_info, 0);

static constexpr auto netr_trust_extension_rows =
    KELTA_ROWS(netr_trust_extension, M(length), M(dummy), M(size), M(info));
KELTA_STRUCT(netr_trust_extension, T_NO_PAD);

static constexpr auto netr_trust_extension_container_rows =
    KELTA_ROWS(netr_trust_extension_container, M(length), M(size), M(info));
KELTA_STRUCT(netr_trust_extension_container, 0);

static constexpr auto netr_OneDomainInfo_rows =
    KELTA_ROWS(netr_OneDomainInfo, M(domainname), M(dns_domainname), M(dns_forestname), M(domain_guid),
               M(domain_sid).with(F_SID2), M(trust_extension), M(dummy_string2), M(dummy_string3),
               M(dummy_string4), M(dummy_long1), M(dummy_long2), M(dummy_long3), M(dummy_long4));
KELTA_STRUCT(netr_OneDomainInfo, 0);

static constexpr auto netr_LsaPolicyInformation_rows =
    KELTA_ROWS(netr_LsaPolicyInformation, M(policy_size), M(policy).by(OFF(policy_size)));
KELTA_STRUCT(netr_LsaPolicyInformation, 0);

static constexpr auto netr_DomainInformation_rows = KELTA_ROWS(
    netr_DomainInformation, M(primary_domain), M(trusted_domain_count),
    M(trusted_domains).by(OFF(trusted_domain_count)), M(lsa_policy), M(dns_hostname), M(dummy_string2),
    M(dummy_string3), M(dummy_string4), M(workstation_flags, "netr_WorkstationFlags"),
    M(supported_enc_types, "kerb_EncTypes"), M(dummy_long3), M(dummy_long4));
KELTA_STRUCT(netr_DomainInformation, 0);

static constexpr auto netr_OsVersionInfoEx_rows = KELTA_ROWS(
    netr_OsVersionInfoEx, M(OSVersionInfoSize), M(MajorVersion), M(MinorVersion), M(BuildNumber),
    M(PlatformId), M(CSDVersion, "string").with(F_REQUIRED | F_INLINE), M(ServicePackMajor),
    M(ServicePackMinor), M(SuiteMask, "netr_SuiteMask"), M(ProductType, "netr_ProductType"), M(Reserved));
KELTA_STRUCT(netr_OsVersionInfoEx, 0);

static constexpr auto netr_OsVersion_rows = KELTA_ROWS(netr_OsVersion, M(length), M(dummy), M(size), M(os));
KELTA_STRUCT(netr_OsVersion, T_NO_PAD);

static constexpr auto netr_OsVersionContainer_rows =
    KELTA_ROWS(netr_OsVersionContainer, M(length), M(size), M(os));
KELTA_STRUCT(netr_OsVersionContainer, 0);

static constexpr auto netr_WorkstationInformation_rows =
    KELTA_ROWS(netr_WorkstationInformation, M(lsa_policy), M(dns_hostname), M(sitename), M(dummy1), M(dummy2),
               M(dummy3), M(dummy4), M(os_version), M(os_name), M(dummy_string3), M(dummy_string4),
               M(workstation_flags, "netr_WorkstationFlags"), M(supported_enc_types, "kerb_EncTypes"),
               M(dummy_long3), M(dummy_long4));
KELTA_STRUCT(netr_WorkstationInformation, 0);

static constexpr auto netr_DomainInfo_rows = KELTA_ROWS(netr_DomainInfo, M(domain_info), M(lsa_policy_info));
static constexpr auto netr_DomainInfo_levels =
    KELTA_LEVELS(netr_DomainInfo, {1, ARM(domain_info)}, {2, ARM(lsa_policy_info)});
KELTA_UNION(netr_DomainInfo, 0, netr_DomainInfo_levels);

// Level 2 (`lsa_policy_info`) shares the slot of level 1: the same record type.
static constexpr auto netr_WorkstationInfo_rows = KELTA_ROWS(netr_WorkstationInfo, M(workstation_info));
static constexpr auto netr_WorkstationInfo_levels =
    KELTA_LEVELS(netr_WorkstationInfo, {1, ARM(workstation_info)}, {2, ARM(workstation_info)});
KELTA_UNION(netr_WorkstationInfo, 0, netr_WorkstationInfo_levels);
