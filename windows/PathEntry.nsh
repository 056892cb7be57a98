; Adding a folder to a PATH kept in the registry, and taking it away again:
; the user's (HKCU\Environment) or the machine's. The value is read, changed
; and written in memory of its own size through the system's calls: NSIS's
; strings hold 1024 characters, and a longer PATH passed through one would
; be written back cut short.
;
; Both take $R0, the root key (${PATH_USER} or ${PATH_MACHINE}), and $R2,
; the folder; they change $R1 and $R3 to $R9.
;   Call PathAdd       $R3: "added", "created" (added as a new value),
;                      "present" (already there as it is, or with a
;                      trailing backslash) or "" (not changed).
;   Call un.PathRemove takes one entry that is exactly the folder away; a
;                      PATH left empty loses its value when $R1 is "delete".

!include LogicLib.nsh

!define PATH_USER 0x80000001
!define PATH_MACHINE 0x80000002

; Opens the key of root $R0 ($R4), reads the type of its Path value ($R6:
; REG_EXPAND_SZ for a new one) and the value into zeroed memory ($R7) with
; room for EXTRA bytes more; $R5 its size in bytes, 0 when there is none.
; $R8 is 0 when the key opened.
!macro PATH_READ EXTRA
  ${If} $R0 == ${PATH_USER}
    StrCpy $R9 "Environment"
  ${Else}
    StrCpy $R9 "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
  ${EndIf}
  StrCpy $R4 0
  StrCpy $R7 0
  ; KEY_QUERY_VALUE | KEY_SET_VALUE, the 64-bit view.
  System::Call 'advapi32::RegOpenKeyExW(p R0, w R9, i 0, i 0x103, *p .R4) i .R8'
  ${If} $R8 == 0
    StrCpy $R5 0
    StrCpy $R6 2
    System::Call 'advapi32::RegQueryValueExW(p R4, w "Path", p 0, *i .R6, p 0, *i 0 R5) i .R9'
    ${If} $R9 != 0
      StrCpy $R5 0
      StrCpy $R6 2
    ${EndIf}
    IntOp $R9 $R5 + ${EXTRA}
    IntOp $R9 $R9 + 4
    System::Alloc $R9
    Pop $R7
    ${If} $R5 > 0
      System::Call 'advapi32::RegQueryValueExW(p R4, w "Path", p 0, *i .R6, p R7, *i R5) i .R9'
      ${If} $R9 != 0
        StrCpy $R8 $R9
      ${EndIf}
    ${EndIf}
    ; Only text is PATH.
    ${If} $R6 != 1
    ${AndIf} $R6 != 2
      StrCpy $R8 13
    ${EndIf}
  ${EndIf}
!macroend

; Lets running programs (Explorer first) know that the environment changed.
!macro PATH_ANNOUNCE
  System::Call 'user32::SendMessageTimeoutW(p 0xffff, i 0x1a, p 0, w "Environment", i 2, i 5000, *p .R9)'
!macroend

!macro PATH_CLOSE
  ${If} $R7 != 0
    System::Free $R7
  ${EndIf}
  ${If} $R4 != 0
    System::Call 'advapi32::RegCloseKey(p R4)'
  ${EndIf}
!macroend

; $R3: the value with a ';' before and after (zeroed memory, freed by the
; caller), so that every entry, the first and the last too, is ";ENTRY;".
!macro PATH_WRAPPED
  IntOp $R9 $R5 + 8
  System::Alloc $R9
  Pop $R3
  System::Call 'kernel32::lstrcpyW(p R3, w ";")'
  System::Call 'kernel32::lstrcatW(p R3, p R7)'
  System::Call 'kernel32::lstrcatW(p R3, w ";")'
!macroend

Function PathAdd
  StrLen $R1 $R2
  IntOp $R1 $R1 + 2
  IntOp $R1 $R1 * 2
  !insertmacro PATH_READ $R1
  StrCpy $R1 ""
  ${If} $R8 == 0
    !insertmacro PATH_WRAPPED
    StrCpy $R9 ";$R2;"
    System::Call 'shlwapi::StrStrIW(p R3, w R9) p .R8'
    ${If} $R8 == 0
      StrCpy $R9 ";$R2\;"
      System::Call 'shlwapi::StrStrIW(p R3, w R9) p .R8'
    ${EndIf}
    System::Free $R3
    ${If} $R8 != 0
      StrCpy $R1 "present"
    ${Else}
      ; ";FOLDER" after any old value, even one that ends with a ';', so
      ; that taking ";FOLDER" away gives back the old value as it was.
      System::Call 'kernel32::lstrlenW(p R7) i .R8'
      ${If} $R8 > 0
        System::Call 'kernel32::lstrcatW(p R7, w ";")'
      ${EndIf}
      System::Call 'kernel32::lstrcatW(p R7, w R2)'
      System::Call 'kernel32::lstrlenW(p R7) i .R8'
      IntOp $R8 $R8 + 1
      IntOp $R8 $R8 * 2
      System::Call 'advapi32::RegSetValueExW(p R4, w "Path", i 0, i R6, p R7, i R8) i .R9'
      ${If} $R9 == 0
      ${AndIf} $R5 == 0
        StrCpy $R1 "created"
      ${ElseIf} $R9 == 0
        StrCpy $R1 "added"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  !insertmacro PATH_CLOSE
  StrCpy $R3 $R1
  ${If} $R3 != ""
  ${AndIf} $R3 != "present"
    !insertmacro PATH_ANNOUNCE
  ${EndIf}
FunctionEnd

Function un.PathRemove
  !insertmacro PATH_READ 0
  ${If} $R8 == 0
  ${AndIf} $R5 > 0
    !insertmacro PATH_WRAPPED
    StrCpy $R9 ";$R2;"
    System::Call 'shlwapi::StrStrIW(p R3, w R9) p .R8'
    ${If} $R8 != 0
      ; ";FOLDER" goes: what follows it, from its ';' on, moves up.
      StrLen $R9 $R2
      IntOp $R9 $R9 + 1
      IntOp $R9 $R9 * 2
      System::Int64Op $R8 + $R9
      Pop $R9
      System::Call 'kernel32::lstrlenW(p R9) i .R5'
      IntOp $R5 $R5 + 1
      IntOp $R5 $R5 * 2
      System::Call 'ntdll::RtlMoveMemory(p R8, p R9, p R5)'
      ; The value is what lies between the first ';' and the last.
      System::Call 'kernel32::lstrlenW(p R3) i .R5'
      IntOp $R5 $R5 - 2
      ${If} $R5 < 0
        StrCpy $R5 0
      ${EndIf}
      IntOp $R9 $R5 + 1
      IntOp $R9 $R9 * 2
      System::Int64Op $R3 + $R9
      Pop $R9
      System::Call '*$R9(&i2 0)'
      System::Int64Op $R3 + 2
      Pop $R9
      ${If} $R5 == 0
      ${AndIf} $R1 == "delete"
        System::Call 'advapi32::RegDeleteValueW(p R4, w "Path") i .R8'
      ${Else}
        IntOp $R5 $R5 + 1
        IntOp $R5 $R5 * 2
        System::Call 'advapi32::RegSetValueExW(p R4, w "Path", i 0, i R6, p R9, i R5) i .R8'
      ${EndIf}
      System::Free $R3
      !insertmacro PATH_ANNOUNCE
    ${Else}
      System::Free $R3
    ${EndIf}
  ${EndIf}
  !insertmacro PATH_CLOSE
FunctionEnd
