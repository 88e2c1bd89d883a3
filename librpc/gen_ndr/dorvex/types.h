// The 11 structure types and the 32 operation types of the dorvex module, in the one order
// in which start-up readies and registers them. X(type, Python name): the five re-exposed
// Netlogon operations are known to Python without their `dorvex_` prefix.
#pragma once

#include "librpc/gen_ndr/records/dorvex.h"
#include "librpc/gen_ndr/records/op_dorvex_lookup.h"
#include "librpc/gen_ndr/records/op_dorvex_machine.h"
#include "librpc/gen_ndr/records/op_dorvex_netlogon.h"
#include "librpc/gen_ndr/records/op_dorvex_pam.h"

#define DORVEX_DATA_TYPES(X)                                                                                 \
    X(dvint_TransID, "dvint_TransID")                                                                        \
    X(dvint_TransIDArray, "dvint_TransIDArray")                                                              \
    X(dvint_userinfo, "dvint_userinfo")                                                                      \
    X(dvint_SidArray, "dvint_SidArray")                                                                      \
    X(dvint_RidArray, "dvint_RidArray")                                                                      \
    X(dvint_Principal, "dvint_Principal")                                                                    \
    X(dvint_Principals, "dvint_Principals")                                                                  \
    X(dvint_userinfos, "dvint_userinfos")                                                                    \
    X(dvint_Validation, "dvint_Validation")                                                                  \
    X(dvint_AuthUserInfo, "dvint_AuthUserInfo")                                                              \
    X(dvint_PamAuthCrapValidation, "dvint_PamAuthCrapValidation")

// In operation-number order, 0 to 31 without a gap.
#define DORVEX_OPERATIONS(X)                                                                                 \
    X(dvint_Ping, "dvint_Ping")                                                                              \
    X(dvint_LookupSid, "dvint_LookupSid")                                                                    \
    X(dvint_LookupSids, "dvint_LookupSids")                                                                  \
    X(dvint_LookupName, "dvint_LookupName")                                                                  \
    X(dvint_Sids2UnixIDs, "dvint_Sids2UnixIDs")                                                              \
    X(dvint_UnixIDs2Sids, "dvint_UnixIDs2Sids")                                                              \
    X(dvint_AllocateUid, "dvint_AllocateUid")                                                                \
    X(dvint_AllocateGid, "dvint_AllocateGid")                                                                \
    X(dvint_GetNssInfo, "dvint_GetNssInfo")                                                                  \
    X(dvint_LookupUserAliases, "dvint_LookupUserAliases")                                                    \
    X(dvint_LookupUserGroups, "dvint_LookupUserGroups")                                                      \
    X(dvint_QuerySequenceNumber, "dvint_QuerySequenceNumber")                                                \
    X(dvint_LookupGroupMembers, "dvint_LookupGroupMembers")                                                  \
    X(dvint_QueryGroupList, "dvint_QueryGroupList")                                                          \
    X(dvint_QueryUserRidList, "dvint_QueryUserRidList")                                                      \
    X(dvint_DsGetDcName, "dvint_DsGetDcName")                                                                \
    X(dvint_LookupRids, "dvint_LookupRids")                                                                  \
    X(dvint_CheckMachineAccount, "dvint_CheckMachineAccount")                                                \
    X(dvint_ChangeMachineAccount, "dvint_ChangeMachineAccount")                                              \
    X(dvint_PingDc, "dvint_PingDc")                                                                          \
    X(dvint_ListTrustedDomains, "dvint_ListTrustedDomains")                                                  \
    X(dvint_PamAuth, "dvint_PamAuth")                                                                        \
    X(dvint_PamAuthCrap, "dvint_PamAuthCrap")                                                                \
    X(dvint_PamLogOff, "dvint_PamLogOff")                                                                    \
    X(dvint_PamAuthCrapChangePassword, "dvint_PamAuthCrapChangePassword")                                    \
    X(dvint_PamAuthChangePassword, "dvint_PamAuthChangePassword")                                            \
    X(dvint_InitConnection, "dvint_InitConnection")                                                          \
    X(dorvex_SamLogon, "SamLogon")                                                                           \
    X(dorvex_DsrUpdateReadOnlyServerDnsRecords, "DsrUpdateReadOnlyServerDnsRecords")                         \
    X(dorvex_LogonControl, "LogonControl")                                                                   \
    X(dorvex_GetForestTrustInformation, "GetForestTrustInformation")                                         \
    X(dorvex_SendToSam, "SendToSam")
