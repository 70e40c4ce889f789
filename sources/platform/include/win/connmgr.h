// The Connection Manager of the device, simulated: there is one Internet destination, connected
// unless a test scripts otherwise.
//
// A connection handle is a kernel handle that WaitForSingleObject / WaitForMultipleObjects can
// wait on: it is signalled while the connection has a status not yet read by
// ConnMgrConnectionStatus (at once after it is made, and again whenever a test changes the
// script). A request with a maximum cost gets no connection while the scripted cost is
// above it: its status is CONNMGR_STATUS_NOPATHTODESTINATION. The scripted state belongs to
// this process and goes back to its defaults when the device root changes.
#pragma once

#include <win/types.h>

// dwParams bits of CONNMGR_CONNECTIONINFO.
#define CONNMGR_PARAM_GUIDDESTNET 0x1
#define CONNMGR_PARAM_MAXCOST 0x2
#define CONNMGR_PARAM_MINRCVBW 0x4
#define CONNMGR_PARAM_MAXCONNLATENCY 0x8

// dwFlags bits.
#define CONNMGR_FLAG_PROXY_HTTP 0x1
#define CONNMGR_FLAG_PROXY_WAP 0x2
#define CONNMGR_FLAG_PROXY_SOCKS4 0x4
#define CONNMGR_FLAG_PROXY_SOCKS5 0x8
#define CONNMGR_FLAG_NO_ERROR_MSGS 0x10

// Priorities.
#define CONNMGR_PRIORITY_VOICE 0x20000
#define CONNMGR_PRIORITY_USERINTERACTIVE 0x08000
#define CONNMGR_PRIORITY_USERBACKGROUND 0x02000
#define CONNMGR_PRIORITY_USERIDLE 0x00800
#define CONNMGR_PRIORITY_HIPRIBKGND 0x00200
#define CONNMGR_PRIORITY_IDLEBKGND 0x00080
#define CONNMGR_PRIORITY_EXTERNALINTERACTIVE 0x00020
#define CONNMGR_PRIORITY_LOWBKGND 0x00008
#define CONNMGR_PRIORITY_CACHED 0x00002

// Connection statuses.
#define CONNMGR_STATUS_UNKNOWN 0x00
#define CONNMGR_STATUS_CONNECTED 0x10
#define CONNMGR_STATUS_SUSPENDED 0x11
#define CONNMGR_STATUS_DISCONNECTED 0x20
#define CONNMGR_STATUS_CONNECTIONFAILED 0x21
#define CONNMGR_STATUS_CONNECTIONCANCELED 0x22
#define CONNMGR_STATUS_CONNECTIONDISABLED 0x23
#define CONNMGR_STATUS_NOPATHTODESTINATION 0x24
#define CONNMGR_STATUS_WAITINGFORPATH 0x25
#define CONNMGR_STATUS_WAITINGFORPHONE 0x26
#define CONNMGR_STATUS_PHONEOFF 0x27
#define CONNMGR_STATUS_EXCLUSIVECONFLICT 0x28
#define CONNMGR_STATUS_NORESOURCES 0x29
#define CONNMGR_STATUS_CONNECTIONLINKFAILED 0x2A
#define CONNMGR_STATUS_AUTHENTICATIONFAILED 0x2B
#define CONNMGR_STATUS_WAITINGCONNECTION 0x40
#define CONNMGR_STATUS_WAITINGFORRESOURCE 0x41
#define CONNMGR_STATUS_WAITINGFORNETWORK 0x42
#define CONNMGR_STATUS_WAITINGDISCONNECTION 0x80
#define CONNMGR_STATUS_WAITINGCONNECTIONABORT 0x81

struct CONNMGR_CONNECTIONINFO {
  DWORD cbSize;
  DWORD dwParams;
  DWORD dwFlags;
  DWORD dwPriority;
  BOOL bExclusive;
  BOOL bDisabled;
  GUID guidDestNet;
  HWND hWnd;
  UINT uMsg;
  LPARAM lParam;
  ULONG ulMaxCost;
  ULONG ulMinRcvBw;
  ULONG ulMaxConnLatency;
};

// The Internet destination network {436EF144-B4FB-4863-A041-8F905A62C572}.
inline constexpr GUID IID_DestNetInternet = {0x436EF144, 0xB4FB, 0x4863, {0xA0, 0x41, 0x8F, 0x90, 0x5A, 0x62, 0xC5, 0x72}};
// The proxy extension of a connection provider {AF96B0BD-A481-482C-A094-A8448767A0C0}.
inline constexpr GUID IID_ConnPrv_IProxyExtension = {0xAF96B0BD, 0xA481, 0x482C, {0xA0, 0x94, 0xA8, 0x44, 0x87, 0x67, 0xA0, 0xC0}};

// The proxy record a connection's proxy extension fills: 1288 bytes.
#define CONNMGR_PROXY_TYPE_HTTP 0x1
struct PROXY_CONFIG {
  DWORD dwType;
  BOOL dwEnable;
  WCHAR szProxyServer[MAX_PATH];
  WCHAR szUsername[128];
  WCHAR szPassword[128];
  WCHAR szProxyOverride[124];
};
static_assert(sizeof(PROXY_CONFIG) == 1288, "the proxy record keeps its device size");

// S_OK and a handle, or E_INVALIDARG for bad arguments, E_FAIL when the script refuses.
HRESULT ConnMgrEstablishConnection(CONNMGR_CONNECTIONINFO* pConnInfo, HANDLE* phConnection);
HRESULT ConnMgrEstablishConnectionSync(CONNMGR_CONNECTIONINFO* pConnInfo, HANDLE* phConnection, DWORD dwTimeout,
                                       DWORD* pdwStatus);
HRESULT ConnMgrConnectionStatus(HANDLE hConnection, DWORD* pdwStatus);
// lCache is accepted and ignored; the handle is closed.
HRESULT ConnMgrReleaseConnection(HANDLE hConnection, LONG lCache);
// For IID_ConnPrv_IProxyExtension: S_OK with the record filled when a proxy is scripted,
// E_NOINTERFACE when the connection has no proxy. Other identifiers: E_NOTIMPL.
HRESULT ConnMgrProviderMessage(HANDLE hConnection, const GUID* pguidProvider, DWORD* pdwIndex, DWORD dwMsg1,
                               DWORD dwMsg2, PBYTE pParams, ULONG cbParamSize);

// ---- test hooks --------------------------------------------------------------------------------
namespace qor::net {

struct ConnectionScript {
  bool establishFails = false;                // ConnMgrEstablishConnection answers E_FAIL
  DWORD status = CONNMGR_STATUS_CONNECTED;    // the status of every connection made
  ULONG cost = 0;                             // 0 = a free connection
  const char16_t* proxyServer = nullptr;      // non-null: the proxy extension answers with it
};

// Scripts every connection made from now on in this process; statuses of open connections
// change too (their handles are signalled).
void ScriptConnections(const ConnectionScript& script);
void ResetConnectionScript();

struct ConnectionCounts {
  unsigned established = 0;  // successful ConnMgrEstablishConnection calls
  unsigned released = 0;
  unsigned open = 0;
  DWORD lastPriority = 0;
  bool lastAskedMaxCost = false;
};
ConnectionCounts GetConnectionCounts();

}  // namespace qor::net
