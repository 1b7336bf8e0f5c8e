// A page's script: the control made by its ProgID, its five properties written as automation
// writes strings, numbers and booleans, and read back. Prints one line a case.
var control = new ActiveXObject("VELKANFILESEARCH.VelkanFileSearchCtrl.1");
var cases = [
    ["param", "\uD30C\uB77C\uBBF8\uD130"],
    ["search", 12],
    ["banWord", 1.5],
    ["SearchBanWord", true],
    ["replaceParam", false],
    ["search", 1e21],
    ["banWord", -0.000001],
    ["replaceParam", "a\u00A0b"]
];
for (var i = 0; i < cases.length; ++i) {
    var name = cases[i][0];
    control[name] = cases[i][1];
    var read = control[name];
    var shown = "";
    for (var c = 0; c < read.length; ++c) {
        var code = read.charCodeAt(c);
        shown += code < 128 ? read.charAt(c) : "\\u" + ("000" + code.toString(16).toUpperCase()).slice(-4);
    }
    WScript.Echo(name + " = " + shown + " (" + typeof read + ")");
}
control.VelkanSearch("song");
control.StopSearch();
WScript.Echo("methods called");
