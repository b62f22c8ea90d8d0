// Identifiers of the dialogs in hizlikdv.rc, their controls and the commands of
// the window's menus; the code and the window tests find them by these. Plain
// #defines: the resource compiler reads this file too.
#pragma once

// The progress window of a running change.
#define IDD_PROGRESS 100
#define IDC_PROGRESSTEXT 1001
#define IDC_DURDUR 1002

// The connection settings.
#define IDD_SETTINGS 200
#define IDC_ENGINEFILE 2001
#define IDC_ENGINESERVER 2002
#define IDC_PATH 2003
#define IDC_BROWSE 2004
#define IDC_JETPASSWORD 2005
#define IDC_SERVER 2006
#define IDC_PORT 2007
#define IDC_DATABASE 2008
#define IDC_SIGNINWINDOWS 2009
#define IDC_SIGNINLOGIN 2010
#define IDC_USER 2011
#define IDC_PASSWORD 2012
#define IDC_DRIVER 2013
#define IDC_TRYCONNECTION 2014
#define IDC_SAVE 2015
#define IDC_REASON 2016

// The preview: its summary, the search box, the tabs with the two lists of rows
// and the report, and its buttons.
#define IDD_PREVIEW 300
#define IDC_PREVIEWTEXT 3001
#define IDC_PREVIEWSAVE 3002
#define IDC_PREVIEWCOPY 3003
#define IDC_PREVIEWSUMMARY 3004
#define IDC_PREVIEWSEARCH 3005
#define IDC_PREVIEWTABS 3006
#define IDC_PREVIEWCHANGES 3007
#define IDC_PREVIEWNEARMISSES 3008
#define IDC_PREVIEWNOTES 3009
#define IDC_PREVIEWPRINT 3010
#define IDC_PREVIEWSEARCHLABEL 3011

// The entries of the context menu and of the system menu. Below 0xF000, where the
// system's own commands start, and with the low four bits clear: the system menu
// uses those bits itself.
#define IDM_SETTINGS 0x0110
#define IDM_PREVIEW 0x0120
#define IDM_GUIDE 0x0130
#define IDM_ABOUT 0x0140
#define IDM_UNDO 0x0150
