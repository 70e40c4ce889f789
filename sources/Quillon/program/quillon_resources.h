// Resource ids of the service options program.
#pragma once

#define IDD_SYNC_PAGE 135
#define IDC_DOCKED 1022
#define IDC_INTERVAL 1023
#define IDC_FREE_ONLY 1024
#define IDC_MANUAL 1030
#define IDC_AUTO 1031

#define IDS_EVERY_HOUR 101

#define IDD_SOURCES_PAGE 139
#define IDC_SOURCES 1023
#define IDC_ADD_SOURCE 1025
#define IDC_REMOVE_SOURCE 1054
#define IDC_EDIT_SOURCE 1055
#define IDC_SOURCE_OPTIONS 1056
