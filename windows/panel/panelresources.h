#pragma once

// The panel's resource and control identifiers, read by the resource script and by the code.
// The control's module also holds BITMAP 1, TYPELIB 1, strings 1 and 2 and the version record;
// nothing here takes those.

// Dialog templates.
#define VELKAN_IDD_ABOUT 1
#define VELKAN_IDD_SEARCH_PANEL 201
#define VELKAN_IDD_SERVER_INFO 206

// The search panel's controls; the buttons are IDOK (download), IDCANCEL (stop), 3 (connect)
// and 4 (server information).
#define VELKAN_IDC_CONNECT 3
#define VELKAN_IDC_SERVER_INFO 4
#define VELKAN_IDC_RESULTS 201
#define VELKAN_IDC_PROGRESS 202
#define VELKAN_IDC_PROGRESS_TEXT 203
#define VELKAN_IDC_FOUND_TEXT 204
#define VELKAN_IDC_IDENTITY 207

// The server-information window's value fields; its OK button is IDOK.
#define VELKAN_IDC_INFO_DOWNLOAD 203
#define VELKAN_IDC_INFO_UPLOAD 204
#define VELKAN_IDC_INFO_TITLE 205
#define VELKAN_IDC_INFO_SIZE 213
#define VELKAN_IDC_INFO_COUNT 214

// The about box's version line.
#define VELKAN_IDC_ABOUT_VERSION 100
