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

#define IDD_NEW_SOURCE 140
#define IDC_SOURCE_FILE 1008
#define IDC_BROWSE 1028
#define IDC_SOURCE_NAME 1029
#define IDC_CODE_TYPES 1044
#define IDR_NEW_SOURCE_BAR 201
// The options sheet's soft-key bar.
#define IDR_SHEET_BAR 202

// The file list's template and soft-key bars.
#define IDD_FILE_LIST 150
#define IDC_FOLDER_LABEL 101
#define IDC_FILES 102
#define IDC_FILE_TYPES 103
#define IDC_FOLDER_CAPTION 104
#define IDC_TYPE_CAPTION 105
#define IDR_FILE_LIST_UP_BAR 65529
#define IDR_FILE_LIST_SELECT_BAR 65530
#define IDM_UP 7

// The folder tree and the Save As dialog.
#define IDR_DONE_CANCEL_BAR 65534
#define IDD_BROWSE 151
#define IDC_FOLDER_TREE 100
#define IDD_SAVE_AS 152
#define IDC_SAVE_FOLDERS 101
#define IDC_SAVE_NAME 102
#define IDC_SAVE_TYPES 103
