// Resource ids of the service options program.
#pragma once

#define IDD_SYNC_PAGE 135
#define IDC_DOCKED 1022
#define IDC_INTERVAL 1023
#define IDC_FREE_ONLY 1024
#define IDC_MANUAL 1030
#define IDC_AUTO 1031

#define IDS_EVERY_HOUR 101
