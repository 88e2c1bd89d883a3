// The 11 structure types and the 32 operation types of the dorvex module, in the one order
// in which start-up readies and registers them. X(type): each registers under the Python name
// its description gives, which for the five re-exposed Netlogon operations lacks the record's
// `dorvex_` prefix.
#pragma once

#include "librpc/gen_ndr/records/dorvex.h"
#include "librpc/gen_ndr/records/op_dorvex_lookup.h"
#include "librpc/gen_ndr/records/op_dorvex_machine.h"
#include "librpc/gen_ndr/records/op_dorvex_netlogon.h"
#include "librpc/gen_ndr/records/op_dorvex_pam.h"

#define DORVEX_DATA_TYPES(X)                                                                                 \
    X(dvint_TransID)                                                                                         \
    X(dvint_TransIDArray)                                                                                    \
    X(dvint_userinfo)                                                                                        \
    X(dvint_SidArray)                                                                                        \
    X(dvint_RidArray)                                                                                        \
    X(dvint_Principal)                                                                                       \
    X(dvint_Principals)                                                                                      \
    X(dvint_userinfos)                                                                                       \
    X(dvint_Validation)                                                                                      \
    X(dvint_AuthUserInfo)                                                                                    \
    X(dvint_PamAuthCrapValidation)

// In operation-number order, 0 to 31 without a gap.
#define DORVEX_OPERATIONS(X)                                                                                 \
    X(dvint_Ping)                                                                                            \
    X(dvint_LookupSid)                                                                                       \
    X(dvint_LookupSids)                                                                                      \
    X(dvint_LookupName)                                                                                      \
    X(dvint_Sids2UnixIDs)                                                                                    \
    X(dvint_UnixIDs2Sids)                                                                                    \
    X(dvint_AllocateUid)                                                                                     \
    X(dvint_AllocateGid)                                                                                     \
    X(dvint_GetNssInfo)                                                                                      \
    X(dvint_LookupUserAliases)                                                                               \
    X(dvint_LookupUserGroups)                                                                                \
    X(dvint_QuerySequenceNumber)                                                                             \
    X(dvint_LookupGroupMembers)                                                                              \
    X(dvint_QueryGroupList)                                                                                  \
    X(dvint_QueryUserRidList)                                                                                \
    X(dvint_DsGetDcName)                                                                                     \
    X(dvint_LookupRids)                                                                                      \
    X(dvint_CheckMachineAccount)                                                                             \
    X(dvint_ChangeMachineAccount)                                                                            \
    X(dvint_PingDc)                                                                                          \
    X(dvint_ListTrustedDomains)                                                                              \
    X(dvint_PamAuth)                                                                                         \
    X(dvint_PamAuthCrap)                                                                                     \
    X(dvint_PamLogOff)                                                                                       \
    X(dvint_PamAuthCrapChangePassword)                                                                       \
    X(dvint_PamAuthChangePassword)                                                                           \
    X(dvint_InitConnection)                                                                                  \
    X(dorvex_SamLogon)                                                                                       \
    X(dorvex_DsrUpdateReadOnlyServerDnsRecords)                                                              \
    X(dorvex_LogonControl)                                                                                   \
    X(dorvex_GetForestTrustInformation)                                                                      \
    X(dorvex_SendToSam)
