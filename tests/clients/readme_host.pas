{ Runs the guide's Pascal unit (docs/integrating.md: its Initial_XML and
  LabelText) over the cases of cases.txt, with Free Pascal against the Linux
  library; compiled both in Free Pascal's default mode and in Delphi mode.
  Initial_XML writes into a buffer of the host's own, whose units after the
  terminator must stay as they were.
    readme_host CASES_FILE BASE_FOLDER }
program readme_host;

{$H+}

uses XMultiLang;

const
  kCapacity = 100;
  kSpare = 20;
  kSentinel = WideChar($5A5A);

function Field(var sLine: AnsiString): AnsiString;
var
  n: Int32;
begin
  n := Pos(#9, sLine);
  if n = 0 then
  begin
    Field := sLine;
    sLine := '';
  end
  else
  begin
    Field := Copy(sLine, 1, n - 1);
    Delete(sLine, 1, n);
  end;
end;

var
  fCases: Text;
  sLine, sName, sFolder, sID: AnsiString;
  bExpected, bResult, bOk: Boolean;
  wsText, wsGot: UnicodeString;
  wzOut: array[0..kCapacity + kSpare - 1] of WideChar;
  nLabelID, nCode, i, nCases, nFailures: Int32;
  cWant: WideChar;
begin
  nCases := 0;
  nFailures := 0;
  Assign(fCases, ParamStr(1));
  Reset(fCases);
  while not Eof(fCases) do
  begin
    ReadLn(fCases, sLine);
    if (sLine = '') or (sLine[1] = '#') then Continue;
    sName := Field(sLine);
    sFolder := Field(sLine);
    sID := Field(sLine);
    bExpected := Field(sLine) = '1';
    wsText := UTF8Decode(Field(sLine));
    Val(sID, nLabelID, nCode);
    ChDir(ParamStr(2) + '/' + sFolder);
    Inc(nCases);
    bOk := True;

    wsGot := LabelText(nLabelID);
    if wsGot <> wsText then
    begin
      WriteLn(sName, ': LabelText gives another text');
      bOk := False;
    end;

    for i := 0 to High(wzOut) do wzOut[i] := kSentinel;
    bResult := Initial_XML(@wzOut[0], 0, nLabelID);
    if bResult <> bExpected then
    begin
      WriteLn(sName, ': result ', bResult, ', expected ', bExpected);
      bOk := False;
    end;
    for i := 0 to High(wzOut) do
    begin
      if i < Length(wsText) then cWant := wsText[i + 1]
      else if i = Length(wsText) then cWant := #0
      else cWant := kSentinel;
      if wzOut[i] <> cWant then
      begin
        WriteLn(sName, ': unit ', i, ' is ', Ord(wzOut[i]), ', expected ', Ord(cWant));
        bOk := False;
        Break;
      end;
    end;
    if not bOk then Inc(nFailures);
  end;
  Close(fCases);
  WriteLn(nCases, ' cases, ', nFailures, ' failed');
  if (nFailures <> 0) or (nCases = 0) then Halt(1);
end.
