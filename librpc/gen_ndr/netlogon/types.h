// The 85 data and union types and the 45 operation types of the netlogon module, in the one
// order in which start-up readies and registers them. X(type, registration name).
#pragma once

#include "librpc/gen_ndr/records/changelog.h"
#include "librpc/gen_ndr/records/control.h"
#include "librpc/gen_ndr/records/delta_records.h"
#include "librpc/gen_ndr/records/deltas.h"
#include "librpc/gen_ndr/records/domain_info.h"
#include "librpc/gen_ndr/records/logon.h"
#include "librpc/gen_ndr/records/op_control.h"
#include "librpc/gen_ndr/records/op_dc_location.h"
#include "librpc/gen_ndr/records/op_logon.h"
#include "librpc/gen_ndr/records/op_replication.h"
#include "librpc/gen_ndr/records/op_secure_channel.h"
#include "librpc/gen_ndr/records/op_trusts.h"
#include "librpc/gen_ndr/records/policy_delta.h"
#include "librpc/gen_ndr/records/secure_channel.h"
#include "librpc/gen_ndr/records/sendtosam.h"
#include "librpc/gen_ndr/records/siblings.h"
#include "librpc/gen_ndr/records/sites.h"
#include "librpc/gen_ndr/records/trusts.h"
#include "librpc/gen_ndr/records/uas.h"
#include "librpc/gen_ndr/records/user_delta.h"
#include "librpc/gen_ndr/records/user_keys.h"
#include "librpc/gen_ndr/records/validation.h"

#define NETLOGON_DATA_TYPES(X)                                                                               \
    X(netr_UasInfo, "netr_UasInfo")                                                                          \
    X(netr_UasLogoffInfo, "netr_UasLogoffInfo")                                                              \
    X(netr_AcctLockStr, "netr_AcctLockStr")                                                                  \
    X(netr_IdentityInfo, "netr_IdentityInfo")                                                                \
    X(netr_PasswordInfo, "netr_PasswordInfo")                                                                \
    X(netr_ChallengeResponse, "netr_ChallengeResponse")                                                      \
    X(netr_NetworkInfo, "netr_NetworkInfo")                                                                  \
    X(netr_GenericInfo, "netr_GenericInfo")                                                                  \
    X(netr_LogonLevel, "netr_LogonLevel")                                                                    \
    X(netr_UserSessionKey, "netr_UserSessionKey")                                                            \
    X(netr_LMSessionKey, "netr_LMSessionKey")                                                                \
    X(netr_SamBaseInfo, "netr_SamBaseInfo")                                                                  \
    X(netr_SamInfo2, "netr_SamInfo2")                                                                        \
    X(netr_SidAttr, "netr_SidAttr")                                                                          \
    X(netr_SamInfo3, "netr_SamInfo3")                                                                        \
    X(netr_SamInfo6, "netr_SamInfo6")                                                                        \
    X(netr_PacInfo, "netr_PacInfo")                                                                          \
    X(netr_GenericInfo2, "netr_GenericInfo2")                                                                \
    X(netr_Validation, "netr_Validation")                                                                    \
    X(netr_Credential, "netr_Credential")                                                                    \
    X(netlogon_server_pipe_state, "server_pipe_state")                                                       \
    X(netr_Authenticator, "netr_Authenticator")                                                              \
    X(netr_DELTA_DELETE_USER, "netr_DELTA_DELETE_USER")                                                      \
    X(netr_USER_KEY16, "netr_USER_KEY16")                                                                    \
    X(netr_PasswordHistory, "netr_PasswordHistory")                                                          \
    X(netr_USER_KEYS2, "netr_USER_KEYS2")                                                                    \
    X(netr_USER_KEY_UNION, "netr_USER_KEY_UNION")                                                            \
    X(netr_USER_KEYS, "netr_USER_KEYS")                                                                      \
    X(netr_USER_PRIVATE_INFO, "netr_USER_PRIVATE_INFO")                                                      \
    X(netr_DELTA_USER, "netr_DELTA_USER")                                                                    \
    X(netr_DELTA_DOMAIN, "netr_DELTA_DOMAIN")                                                                \
    X(netr_DELTA_GROUP, "netr_DELTA_GROUP")                                                                  \
    X(netr_DELTA_RENAME, "netr_DELTA_RENAME")                                                                \
    X(netr_DELTA_GROUP_MEMBER, "netr_DELTA_GROUP_MEMBER")                                                    \
    X(netr_DELTA_ALIAS, "netr_DELTA_ALIAS")                                                                  \
    X(netr_DELTA_ALIAS_MEMBER, "netr_DELTA_ALIAS_MEMBER")                                                    \
    X(netr_QUOTA_LIMITS, "netr_QUOTA_LIMITS")                                                                \
    X(netr_DELTA_POLICY, "netr_DELTA_POLICY")                                                                \
    X(netr_DELTA_TRUSTED_DOMAIN, "netr_DELTA_TRUSTED_DOMAIN")                                                \
    X(netr_DELTA_ACCOUNT, "netr_DELTA_ACCOUNT")                                                              \
    X(netr_CIPHER_VALUE, "netr_CIPHER_VALUE")                                                                \
    X(netr_DELTA_SECRET, "netr_DELTA_SECRET")                                                                \
    X(netr_DELTA_UNION, "netr_DELTA_UNION")                                                                  \
    X(netr_DELTA_ID_UNION, "netr_DELTA_ID_UNION")                                                            \
    X(netr_DELTA_ENUM, "netr_DELTA_ENUM")                                                                    \
    X(netr_DELTA_ENUM_ARRAY, "netr_DELTA_ENUM_ARRAY")                                                        \
    X(netr_UAS_INFO_0, "netr_UAS_INFO_0")                                                                    \
    X(netr_AccountBuffer, "netr_AccountBuffer")                                                              \
    X(netr_NETLOGON_INFO_1, "netr_NETLOGON_INFO_1")                                                          \
    X(netr_NETLOGON_INFO_2, "netr_NETLOGON_INFO_2")                                                          \
    X(netr_NETLOGON_INFO_3, "netr_NETLOGON_INFO_3")                                                          \
    X(netr_NETLOGON_INFO_4, "netr_NETLOGON_INFO_4")                                                          \
    X(netr_CONTROL_QUERY_INFORMATION, "netr_CONTROL_QUERY_INFORMATION")                                      \
    X(netr_CONTROL_DATA_INFORMATION, "netr_CONTROL_DATA_INFORMATION")                                        \
    X(netr_ChangeLogObject, "netr_ChangeLogObject")                                                          \
    X(netr_ChangeLogEntry, "netr_ChangeLogEntry")                                                            \
    X(netr_Blob, "netr_Blob")                                                                                \
    X(netr_DsRGetDCNameInfo, "netr_DsRGetDCNameInfo")                                                        \
    X(netr_Capabilities, "netr_Capabilities")                                                                \
    X(netr_LsaPolicyInformation, "netr_LsaPolicyInformation")                                                \
    X(netr_OsVersionInfoEx, "netr_OsVersionInfoEx")                                                          \
    X(netr_OsVersion, "netr_OsVersion")                                                                      \
    X(netr_OsVersionContainer, "netr_OsVersionContainer")                                                    \
    X(netr_WorkstationInformation, "netr_WorkstationInformation")                                            \
    X(netr_WorkstationInfo, "netr_WorkstationInfo")                                                          \
    X(netr_trust_extension_info, "netr_trust_extension_info")                                                \
    X(netr_trust_extension, "netr_trust_extension")                                                          \
    X(netr_trust_extension_container, "netr_trust_extension_container")                                      \
    X(netr_OneDomainInfo, "netr_OneDomainInfo")                                                              \
    X(netr_DomainInformation, "netr_DomainInformation")                                                      \
    X(netr_DomainInfo, "netr_DomainInfo")                                                                    \
    X(NL_PASSWORD_VERSION, "NL_PASSWORD_VERSION")                                                            \
    X(netr_CryptPassword, "netr_CryptPassword")                                                              \
    X(netr_SendToSamResetBadPasswordCount, "netr_SendToSamResetBadPasswordCount")                            \
    X(netr_SendToSamMessage, "netr_SendToSamMessage")                                                        \
    X(netr_SendToSamBase, "netr_SendToSamBase")                                                              \
    X(netr_DsRAddressToSitenamesWCtr, "netr_DsRAddressToSitenamesWCtr")                                      \
    X(netr_DsRAddress, "netr_DsRAddress")                                                                    \
    X(netr_DomainTrust, "netr_DomainTrust")                                                                  \
    X(netr_DomainTrustList, "netr_DomainTrustList")                                                          \
    X(netr_DsRAddressToSitenamesExWCtr, "netr_DsRAddressToSitenamesExWCtr")                                  \
    X(DcSitesCtr, "DcSitesCtr")                                                                              \
    X(netr_TrustInfo, "netr_TrustInfo")                                                                      \
    X(NL_DNS_NAME_INFO, "NL_DNS_NAME_INFO")                                                                  \
    X(NL_DNS_NAME_INFO_ARRAY, "NL_DNS_NAME_INFO_ARRAY")

// In operation-number order.
#define NETLOGON_OPERATIONS(X)                                                                               \
    X(netr_LogonUasLogon, "netr_LogonUasLogon")                                                              \
    X(netr_LogonUasLogoff, "netr_LogonUasLogoff")                                                            \
    X(netr_LogonSamLogon, "netr_LogonSamLogon")                                                              \
    X(netr_LogonSamLogoff, "netr_LogonSamLogoff")                                                            \
    X(netr_ServerReqChallenge, "netr_ServerReqChallenge")                                                    \
    X(netr_ServerAuthenticate, "netr_ServerAuthenticate")                                                    \
    X(netr_ServerPasswordSet, "netr_ServerPasswordSet")                                                      \
    X(netr_DatabaseDeltas, "netr_DatabaseDeltas")                                                            \
    X(netr_DatabaseSync, "netr_DatabaseSync")                                                                \
    X(netr_AccountDeltas, "netr_AccountDeltas")                                                              \
    X(netr_AccountSync, "netr_AccountSync")                                                                  \
    X(netr_GetDcName, "netr_GetDcName")                                                                      \
    X(netr_LogonControl, "netr_LogonControl")                                                                \
    X(netr_GetAnyDCName, "netr_GetAnyDCName")                                                                \
    X(netr_LogonControl2, "netr_LogonControl2")                                                              \
    X(netr_ServerAuthenticate2, "netr_ServerAuthenticate2")                                                  \
    X(netr_DatabaseSync2, "netr_DatabaseSync2")                                                              \
    X(netr_DatabaseRedo, "netr_DatabaseRedo")                                                                \
    X(netr_LogonControl2Ex, "netr_LogonControl2Ex")                                                          \
    X(netr_NetrEnumerateTrustedDomains, "netr_NetrEnumerateTrustedDomains")                                  \
    X(netr_DsRGetDCName, "netr_DsRGetDCName")                                                                \
    X(netr_LogonGetCapabilities, "netr_LogonGetCapabilities")                                                \
    X(netr_LogonGetTrustRid, "netr_LogonGetTrustRid")                                                        \
    X(netr_ServerAuthenticate3, "netr_ServerAuthenticate3")                                                  \
    X(netr_DsRGetDCNameEx, "netr_DsRGetDCNameEx")                                                            \
    X(netr_DsRGetSiteName, "netr_DsRGetSiteName")                                                            \
    X(netr_LogonGetDomainInfo, "netr_LogonGetDomainInfo")                                                    \
    X(netr_ServerPasswordSet2, "netr_ServerPasswordSet2")                                                    \
    X(netr_ServerPasswordGet, "netr_ServerPasswordGet")                                                      \
    X(netr_NetrLogonSendToSam, "netr_NetrLogonSendToSam")                                                    \
    X(netr_DsRAddressToSitenamesW, "netr_DsRAddressToSitenamesW")                                            \
    X(netr_DsRGetDCNameEx2, "netr_DsRGetDCNameEx2")                                                          \
    X(netr_NetrEnumerateTrustedDomainsEx, "netr_NetrEnumerateTrustedDomainsEx")                              \
    X(netr_DsRAddressToSitenamesExW, "netr_DsRAddressToSitenamesExW")                                        \
    X(netr_DsrGetDcSiteCoverageW, "netr_DsrGetDcSiteCoverageW")                                              \
    X(netr_LogonSamLogonEx, "netr_LogonSamLogonEx")                                                          \
    X(netr_DsrEnumerateDomainTrusts, "netr_DsrEnumerateDomainTrusts")                                        \
    X(netr_DsrDeregisterDNSHostRecords, "netr_DsrDeregisterDNSHostRecords")                                  \
    X(netr_ServerTrustPasswordsGet, "netr_ServerTrustPasswordsGet")                                          \
    X(netr_DsRGetForestTrustInformation, "netr_DsRGetForestTrustInformation")                                \
    X(netr_GetForestTrustInformation, "netr_GetForestTrustInformation")                                      \
    X(netr_LogonSamLogonWithFlags, "netr_LogonSamLogonWithFlags")                                            \
    X(netr_ServerGetTrustInfo, "netr_ServerGetTrustInfo")                                                    \
    X(netr_Unused47, "netr_Unused47")                                                                        \
    X(netr_DsrUpdateReadOnlyServerDnsRecords, "netr_DsrUpdateReadOnlyServerDnsRecords")
