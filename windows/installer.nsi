; The Windows installer: both programs, the read-me, the licence (shown
; before anything is installed) and the libraries' licences, for the current
; user (the default, no administrator needed) or for all users, a Start menu
; entry, .ipt scripts opened by the window, and an uninstaller.
;
; makensis -DVERSION=1.0 -DVERSION_TEXT=v1.0b -DBIN_DIR=... -DICON=...
;          -DOUT_FILE=... installer.nsi
; BIN_DIR holds the programs, README.txt, LICENSE.txt and THIRD-PARTY.txt.
; Silent: installer.exe /S [/AllUsers | /CurrentUser] [/D=FOLDER]
;         uninstall.exe /S

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PRODUCT "Quorrin Command Enumerator"
!define PRODUCT_KEY "QuorrinCommandEnumerator"
!define PROG_ID "QuorrinCommandEnumerator.ipt"
!define APP_EXE "quorrin-enumerator.exe"
!define CLI_EXE "quorrin-commands.exe"
!define SETTINGS_KEY "Software\${PRODUCT_KEY}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT_KEY}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
BrandingText "${PRODUCT} ${VERSION_TEXT}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${SETTINGS_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallDir"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${SETTINGS_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallDir"
; Each choice of mode sets the folder anew; a folder given with /D stays.
!define MULTIUSER_INSTALLMODE_FUNCTION KeepGivenFolder
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include PathEntry.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${APP_EXE}"

!insertmacro MUI_PAGE_LICENSE "${BIN_DIR}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION_TEXT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "(c) 2001 Tolvern"

; What /D gave, or nothing.
Var GivenFolder

Function KeepGivenFolder
  ${If} $GivenFolder != ""
    StrCpy $INSTDIR $GivenFolder
  ${EndIf}
FunctionEnd

Function un.onInit
  ; The uninstaller's own folder is the one to empty, whatever the
  ; registry says.
  StrCpy $0 $INSTDIR
  !insertmacro MULTIUSER_UNINIT
  StrCpy $INSTDIR $0
FunctionEnd

; The root key of the mode's PATH, for PathEntry.nsh.
!macro PathRoot
  ${If} $MultiUser.InstallMode == "AllUsers"
    StrCpy $R0 ${PATH_MACHINE}
  ${Else}
    StrCpy $R0 ${PATH_USER}
  ${EndIf}
!macroend

; What the installer makes beside its own keys and folder is noted under
; CREATED_KEY, so that the uninstaller takes away what it made and nothing
; that was there before.
!define CREATED_KEY "${SETTINGS_KEY}\Created"

; Notes KEY when it does not exist yet.
!macro NoteNewKey KEY
  ClearErrors
  EnumRegKey $0 SHCTX "${KEY}" 0
  ${If} ${Errors}
    WriteRegDWORD SHCTX "${CREATED_KEY}" "${KEY}" 1
  ${EndIf}
!macroend

; Deletes KEY if the installer made it and it holds nothing now.
!macro DeleteNewKey KEY
  ReadRegDWORD $0 SHCTX "${CREATED_KEY}" "${KEY}"
  ${If} $0 == 1
    DeleteRegKey /ifnosubkeys /ifnovalues SHCTX "${KEY}"
  ${EndIf}
!macroend

; Tells Explorer that file associations changed.
!macro NotifyAssociations
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

Section "!${PRODUCT}" SectionProgram
  SectionIn RO
  ; The highest of the folders that the install makes, for the uninstaller.
  StrCpy $0 $INSTDIR
  StrCpy $1 ""
  ${DoUntil} ${FileExists} "$0\*.*"
    StrCpy $1 $0
    ${GetParent} $0 $0
    ${IfThen} $0 == "" ${|} ${ExitDo} ${|}
  ${Loop}
  ${If} $1 != ""
    WriteRegStr SHCTX "${CREATED_KEY}" "Folder" $1
  ${EndIf}
  !insertmacro NoteNewKey "Software\Classes"
  !insertmacro NoteNewKey "Software\Classes\.ipt"
  !insertmacro NoteNewKey "Software\Classes\.ipt\OpenWithProgids"
  !insertmacro NoteNewKey "Software\Classes\Applications"
  !insertmacro NoteNewKey "Software\Microsoft\Windows\CurrentVersion\Uninstall"

  SetOutPath "$INSTDIR"
  File "${BIN_DIR}\${APP_EXE}"
  File "${BIN_DIR}\${CLI_EXE}"
  File "${BIN_DIR}\README.txt"
  File "${BIN_DIR}\LICENSE.txt"
  File "${BIN_DIR}\THIRD-PARTY.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "${SHORTCUT}" "$INSTDIR\${APP_EXE}" "" "$INSTDIR\${APP_EXE}" 0

  ; .ipt opens in the window. An association the user already has is kept;
  ; the program is then offered under "Open with".
  WriteRegStr SHCTX "Software\Classes\${PROG_ID}" "" "Iptscrae script"
  WriteRegStr SHCTX "Software\Classes\${PROG_ID}\DefaultIcon" "" '"$INSTDIR\${APP_EXE}",0'
  WriteRegStr SHCTX "Software\Classes\${PROG_ID}\shell\open\command" "" '"$INSTDIR\${APP_EXE}" "%1"'
  WriteRegStr SHCTX "Software\Classes\.ipt\OpenWithProgids" "${PROG_ID}" ""
  ReadRegStr $0 SHCTX "Software\Classes\.ipt" ""
  ${If} $0 == ""
    WriteRegStr SHCTX "Software\Classes\.ipt" "" "${PROG_ID}"
  ${EndIf}
  WriteRegStr SHCTX "Software\Classes\Applications\${APP_EXE}\SupportedTypes" ".ipt" ""
  !insertmacro NotifyAssociations

  WriteRegStr SHCTX "${SETTINGS_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION_TEXT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Tolvern"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${APP_EXE}",0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Add the program folder to PATH" SectionPath
  !insertmacro PathRoot
  StrCpy $R2 $INSTDIR
  Call PathAdd
  ${If} $R3 != "present"
  ${AndIf} $R3 != ""
    WriteRegStr SHCTX "${CREATED_KEY}" "PathEntry" $INSTDIR
  ${EndIf}
  ${If} $R3 == "created"
    WriteRegDWORD SHCTX "${CREATED_KEY}" "PathValue" 1
  ${EndIf}
SectionEnd

; After the sections, whose numbers it uses.
Function .onInit
  StrCpy $GivenFolder $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NoPath" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SectionPath}
  ${EndIf}
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} "The window, quorrin-commands, the Start menu entry and .ipt scripts opened by the window."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} "quorrin-commands runs from any command prompt (opened after the install) by its name."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  Delete "${SHORTCUT}"

  ReadRegStr $0 SHCTX "Software\Classes\.ipt" ""
  ${If} $0 == "${PROG_ID}"
    DeleteRegValue SHCTX "Software\Classes\.ipt" ""
  ${EndIf}
  DeleteRegValue SHCTX "Software\Classes\.ipt\OpenWithProgids" "${PROG_ID}"
  DeleteRegKey SHCTX "Software\Classes\${PROG_ID}"
  DeleteRegKey SHCTX "Software\Classes\Applications\${APP_EXE}"
  !insertmacro NotifyAssociations

  ; Only what the installer put there: the folder goes only when empty.
  Delete "$INSTDIR\${APP_EXE}"
  Delete "$INSTDIR\${CLI_EXE}"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ReadRegStr $0 SHCTX "${CREATED_KEY}" "Folder"
  StrLen $1 $0
  StrCpy $2 $INSTDIR $1
  ${If} $0 != ""
  ${AndIf} $2 == $0
    StrCpy $2 $INSTDIR
    ${Do}
      ${GetParent} $2 $2
      StrLen $3 $2
      ${IfThen} $3 < $1 ${|} ${ExitDo} ${|}
      RMDir $2
    ${Loop}
  ${EndIf}

  ReadRegStr $R2 SHCTX "${CREATED_KEY}" "PathEntry"
  ${If} $R2 != ""
    !insertmacro PathRoot
    StrCpy $R1 ""
    ReadRegDWORD $0 SHCTX "${CREATED_KEY}" "PathValue"
    ${IfThen} $0 == 1 ${|} StrCpy $R1 "delete" ${|}
    Call un.PathRemove
  ${EndIf}

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  !insertmacro DeleteNewKey "Software\Microsoft\Windows\CurrentVersion\Uninstall"
  !insertmacro DeleteNewKey "Software\Classes\Applications"
  !insertmacro DeleteNewKey "Software\Classes\.ipt\OpenWithProgids"
  !insertmacro DeleteNewKey "Software\Classes\.ipt"
  !insertmacro DeleteNewKey "Software\Classes"
  DeleteRegKey SHCTX "${SETTINGS_KEY}"

  ; Windows runs the uninstaller from a copy in the temporary folder, which
  ; cannot delete itself: a hidden command prompt, started outside that
  ; folder, removes it and its folder once it ends.
  ${If} $EXEDIR != $INSTDIR
    ${GetFileName} $EXEDIR $0
    StrCpy $0 $0 4
    ${If} $0 == "~nsu"
      SetOutPath "$TEMP"
      ExecShell "" "$SYSDIR\cmd.exe" '/d /q /c for /l %i in (1,1,30) do (del /f /q "$EXEPATH" 2>nul & rd "$EXEDIR" 2>nul & if exist "$EXEDIR\" (ping -n 2 127.0.0.1 >nul) else exit)' SW_HIDE
    ${EndIf}
  ${EndIf}
SectionEnd
