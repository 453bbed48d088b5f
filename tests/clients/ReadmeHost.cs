// Runs the guide's C# class (docs/integrating.md) over the cases of
// cases.txt, on Mono against the Linux library; and the same export declared with C#'s default bool (a
// 4-byte BOOL), into a buffer of the host's own, whose units after the
// terminator must stay as they were.
//   mono readme_csharp.exe CASES_FILE BASE_FOLDER
using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

static class ReadmeHost
{
    [DllImport("xmultilang", EntryPoint = "Initial_XML", ExactSpelling = true,
               CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Unicode)]
    private static extern bool InitialXmlDefaultBool([In, Out] char[] wzOut, int nReserved, int nLabelID);

    const int kCapacity = 100, kSpare = 20;
    const char kSentinel = '\u5A5A';

    static int Main(string[] args)
    {
        int nCases = 0, nFailures = 0;
        foreach (string line in File.ReadAllLines(args[0], Encoding.UTF8))
        {
            if (line.Length == 0 || line[0] == '#') continue;
            string[] fields = line.Split('\t');
            string name = fields[0], text = fields.Length > 4 ? fields[4] : "";
            int nLabelID = int.Parse(fields[2]);
            bool bExpected = fields[3] == "1";
            Directory.SetCurrentDirectory(Path.Combine(args[1], fields[1]));
            ++nCases;

            string got = XMultiLang.Text(nLabelID);
            if (got != text)
            {
                Console.WriteLine("{0}: XMultiLang.Text gives \"{1}\", expected \"{2}\"", name, got, text);
                ++nFailures;
            }

            var wzOut = new char[kCapacity + kSpare];
            for (int i = 0; i < wzOut.Length; ++i) wzOut[i] = kSentinel;
            bool bResult = InitialXmlDefaultBool(wzOut, 0, nLabelID);
            string expectedUnits = text + "\0" + new string(kSentinel, wzOut.Length - text.Length - 1);
            if (bResult != bExpected || new string(wzOut) != expectedUnits)
            {
                Console.WriteLine("{0}: with a 4-byte bool, result {1} (expected {2}), or units changed",
                                  name, bResult, bExpected);
                ++nFailures;
            }
        }
        Console.WriteLine("{0} cases, {1} failed", nCases, nFailures);
        return nFailures == 0 && nCases > 0 ? 0 : 1;
    }
}
