; The Windows installer, one per architecture. scripts/release makes it from the
; folder that it zips, with Debian's makensis:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DARCH=win32 -DSOURCE=dist/hizlikdv-1.0.0-win32
;            -DICON=src/window/win32/hizlikdv.ico -DOUTFILE=dist/hizlikdv-1.0.0-win32-kurulum.exe
;            data/windows/hizlikdv.nsi
; VERSION is the project's (CMakeLists.txt). The folder is C:\hizlikdv by default:
; the program's settings file lies beside it and the settings dialog saves it
; there, so the folder must be one that the user can write (not Program Files).
; A second install over the first keeps PELTA.dll and the databases; so does
; the uninstaller.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh

!define TITLE "Hızlı KDV Değişimi"
!define UNINSTALLKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\hizlikdv"

Name "${TITLE} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "C:\hizlikdv"
InstallDirRegKey HKCU "${UNINSTALLKEY}" "InstallLocation"
BrandingText "hizlikdv ${VERSION} (${ARCH})"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${TITLE}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${TITLE} kurulumu (${ARCH})"
VIAddVersionKey /LANG=0 "LegalCopyright" "MIT lisansı, hizlikdv geliştiricileri"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\hizlikdv.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\kullanim.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Kullanım kılavuzunu aç"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

; Each page's title bar: the wizard's caption alone. The stock pages add a
; subcaption of one blank, which leaves the title with a trailing space.
!macro PAGETITLE PREFIX
  !define MUI_PAGE_CUSTOMFUNCTION_SHOW ${PREFIX}settitle
!macroend

; Where the stock Turkish texts are wrong, the pages get their own: the licence
; page names its button as it reads ("Katılıyorum") and the key as it is
; written; the program is installed ("kuruldu") on a computer; the uninstaller
; asks to remove the program ("kaldırın") rather than reading as "do not".
!insertmacro PAGETITLE ""
!insertmacro MUI_PAGE_WELCOME
!insertmacro PAGETITLE ""
!define MUI_LICENSEPAGE_TEXT_TOP "Sözleşmenin geri kalanını okumak için Page Down tuşuna basabilirsiniz."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Sözleşme koşullarını kabul ediyorsanız 'Katılıyorum'a basın. $(^NameDA) programını kurmak için sözleşme koşullarını kabul etmelisiniz."
!insertmacro MUI_PAGE_LICENSE "${SOURCE}\LICENSE.txt"
!insertmacro PAGETITLE ""
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro PAGETITLE ""
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro PAGETITLE ""
!insertmacro MUI_PAGE_INSTFILES
!insertmacro PAGETITLE ""
!define MUI_FINISHPAGE_TEXT "$(^NameDA) bilgisayarınıza kuruldu.$\r$\n$\r$\nKurulumu bitirmek için 'Bitir'e basın."
!insertmacro MUI_PAGE_FINISH
!insertmacro PAGETITLE "un."
!define MUI_PAGE_HEADER_SUBTEXT "$(^NameDA) programını bilgisayarınızdan kaldırın."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro PAGETITLE "un."
; The stock header texts of this page are misspelt.
!define MUI_PAGE_HEADER_SUBTEXT "$(^NameDA) bilgisayarınızdan kaldırılırken lütfen bekleyin."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Kaldırma tamamlandı"
!insertmacro MUI_UNPAGE_INSTFILES
; Once the files are gone the title gets the subcaption of a finished removal,
; which the page leaves a single blank; it says what happened instead.
UninstallSubCaption 2 ": Tamamlandı"
!insertmacro MUI_LANGUAGE "Turkish"

Function settitle
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:$(^SetupCaption)"
FunctionEnd

Function un.settitle
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:$(^UninstallCaption)"
FunctionEnd

Function .onInit
!if ${ARCH} == win64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Bu kurulum 64 bit Windows içindir. 32 bit Windows'ta win32 kurulumunu kullanın." /SD IDOK
    Abort
  ${EndIf}
!endif
FunctionEnd

Section "Program (gerekli)" program
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${SOURCE}\hizlikdv.exe"
  File "${SOURCE}\hizlikdv.com"
  File "${SOURCE}\kullanim.html"
  File "${SOURCE}\BENİOKU.txt"
  File "${SOURCE}\LICENSE.txt"
  File "${SOURCE}\THIRD-PARTY-NOTICES.txt"

  ; The user's settings and databases are never overwritten. A new sample
  ; settings file names the demo database in the folder chosen, written with
  ; the routine that the program reads it with (WritePrivateProfileString).
  SetOverwrite off
  File "${SOURCE}\dukkan.db"
  ${IfNot} ${FileExists} "$INSTDIR\PELTA.dll"
    File "${SOURCE}\PELTA.dll"
    WriteINIStr "$INSTDIR\PELTA.dll" "ayar" "ip" "$INSTDIR\dukkan.db"
  ${EndIf}
  SetOverwrite on

  ; The shortcuts start in the program's folder (SetOutPath above).
  CreateDirectory "$SMPROGRAMS\${TITLE}"
  CreateShortcut "$SMPROGRAMS\${TITLE}\${TITLE}.lnk" "$INSTDIR\hizlikdv.exe"
  CreateShortcut "$SMPROGRAMS\${TITLE}\Kullanım kılavuzu.lnk" "$INSTDIR\kullanim.html"

  WriteUninstaller "$INSTDIR\kaldir.exe"
  WriteRegStr HKCU "${UNINSTALLKEY}" "DisplayName" "${TITLE} (${ARCH})"
  WriteRegStr HKCU "${UNINSTALLKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALLKEY}" "Publisher" "hizlikdv geliştiricileri"
  WriteRegStr HKCU "${UNINSTALLKEY}" "DisplayIcon" "$INSTDIR\hizlikdv.exe"
  WriteRegStr HKCU "${UNINSTALLKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALLKEY}" "UninstallString" '"$INSTDIR\kaldir.exe"'
  WriteRegStr HKCU "${UNINSTALLKEY}" "QuietUninstallString" '"$INSTDIR\kaldir.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALLKEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALLKEY}" "NoRepair" 1
SectionEnd

Section "Masaüstü kısayolu" desktop
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\${TITLE}.lnk" "$INSTDIR\hizlikdv.exe"
SectionEnd

; Only what the installer put there goes: PELTA.dll (and its .bak), the demo
; database and every other database stay, and so does the folder with them.
Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\hizlikdv.exe"
  Delete "$INSTDIR\hizlikdv.com"
  Delete "$INSTDIR\kullanim.html"
  Delete "$INSTDIR\BENİOKU.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\kaldir.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${TITLE}\${TITLE}.lnk"
  Delete "$SMPROGRAMS\${TITLE}\Kullanım kılavuzu.lnk"
  RMDir "$SMPROGRAMS\${TITLE}"
  Delete "$DESKTOP\${TITLE}.lnk"
  DeleteRegKey HKCU "${UNINSTALLKEY}"
SectionEnd
