"""Python access to the netlogon and dorvex DCE/RPC interfaces."""


class NTSTATUSError(RuntimeError):
    """A call failed with an NTSTATUS code; args are (code, text)."""


class WERRORError(RuntimeError):
    """A call failed with a WERROR code; args are (code, text)."""
