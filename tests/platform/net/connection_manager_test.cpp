// The simulated Connection Manager, as tests script it.
#include "temp_device.h"

#include <win/connmgr.h>
#include <win/kernel.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using ConnectionManagerTest = qor::test::DeviceTest;

// With CONNMGR_PARAM_MAXCOST and ulMaxCost 0, only a connection of cost 0 qualifies. Without that
// flag, cost is not limited.
CONNMGR_CONNECTIONINFO Info(bool freeOnly) {
  CONNMGR_CONNECTIONINFO info{};
  info.cbSize = sizeof(info);
  info.dwParams = CONNMGR_PARAM_GUIDDESTNET | (freeOnly ? CONNMGR_PARAM_MAXCOST : 0);
  info.ulMaxCost = 0;
  info.dwPriority = CONNMGR_PRIORITY_USERINTERACTIVE;
  info.guidDestNet = IID_DestNetInternet;
  return info;
}

TEST_F(ConnectionManagerTest, ConnectedByDefaultWithAWaitableHandleAndNoProxy) {
  CONNMGR_CONNECTIONINFO info = Info(false);
  HANDLE connection = nullptr;
  ASSERT_EQ(ConnMgrEstablishConnection(&info, &connection), S_OK);
  // The handle is signalled as soon as the connection is established.
  EXPECT_EQ(WaitForSingleObject(connection, 0), WAIT_OBJECT_0);
  DWORD status = 0;
  ASSERT_EQ(ConnMgrConnectionStatus(connection, &status), S_OK);
  EXPECT_EQ(status, static_cast<DWORD>(CONNMGR_STATUS_CONNECTED));
  // Read: not signalled until the status changes.
  EXPECT_EQ(WaitForSingleObject(connection, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  PROXY_CONFIG proxy{};
  // Unless scripted, there is no proxy, and asking for one gives E_NOINTERFACE.
  EXPECT_EQ(ConnMgrProviderMessage(connection, &IID_ConnPrv_IProxyExtension, nullptr, 0, 0,
                                   reinterpret_cast<PBYTE>(&proxy), sizeof(proxy)),
            E_NOINTERFACE);
  EXPECT_EQ(ConnMgrReleaseConnection(connection, 1), S_OK);
  // After release the handle is no longer valid.
  EXPECT_EQ(ConnMgrConnectionStatus(connection, &status), E_INVALIDARG);
}

TEST_F(ConnectionManagerTest, ScriptedCostStatusAndProxy) {
  qor::net::ConnectionScript script;
  // Cost 2 is above the maximum of 0 in freeOnly, so cheap finds no path while costly, which sets
  // no limit, connects.
  script.cost = 2;
  script.proxyServer = u"proxy.example:8080";
  qor::net::ScriptConnections(script);

  CONNMGR_CONNECTIONINFO freeOnly = Info(true), any = Info(false);
  HANDLE cheap = nullptr, costly = nullptr;
  ASSERT_EQ(ConnMgrEstablishConnection(&freeOnly, &cheap), S_OK);
  ASSERT_EQ(ConnMgrEstablishConnection(&any, &costly), S_OK);
  DWORD status = 0;
  ConnMgrConnectionStatus(cheap, &status);
  EXPECT_EQ(status, static_cast<DWORD>(CONNMGR_STATUS_NOPATHTODESTINATION));
  ConnMgrConnectionStatus(costly, &status);
  EXPECT_EQ(status, static_cast<DWORD>(CONNMGR_STATUS_CONNECTED));
  PROXY_CONFIG proxy{};
  ASSERT_EQ(ConnMgrProviderMessage(costly, &IID_ConnPrv_IProxyExtension, nullptr, 0, 0,
                                   reinterpret_cast<PBYTE>(&proxy), sizeof(proxy)),
            S_OK);
  EXPECT_EQ(std::u16string(proxy.szProxyServer), u"proxy.example:8080");

  // A change of script reaches open connections and wakes their waiters.
  script = qor::net::ConnectionScript{};
  script.status = CONNMGR_STATUS_DISCONNECTED;
  qor::net::ScriptConnections(script);
  // Changing the status signals costly again.
  EXPECT_EQ(WaitForSingleObject(costly, 0), WAIT_OBJECT_0);
  ConnMgrConnectionStatus(costly, &status);
  EXPECT_EQ(status, static_cast<DWORD>(CONNMGR_STATUS_DISCONNECTED));

  script = qor::net::ConnectionScript{};
  // When establishing fails, the output handle stays null.
  script.establishFails = true;
  qor::net::ScriptConnections(script);
  HANDLE none = nullptr;
  EXPECT_EQ(ConnMgrEstablishConnection(&any, &none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  ConnMgrReleaseConnection(cheap, 0);
  ConnMgrReleaseConnection(costly, 0);
  // Returns the script to its default so that later tests start unscripted.
  qor::net::ResetConnectionScript();
}

}  // namespace
