#include "platform/webview/BridgeScript.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "platform/core/Json.h"
#include "platform/webview/WebView.h"

namespace ui {

namespace {

// A JSON text is a script literal; invalid UTF-8 is replaced rather than thrown on.
std::string literal(const std::string& text) {
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string literal(const std::optional<std::string>& text) { return text ? literal(*text) : "null"; }

// A test of the page's own origin made of strict comparisons only, which the page's scripts
// cannot redefine. location.port is empty at the scheme's default port.
std::string hostTest(const std::vector<std::string>& origins) {
    std::string test =
        "(function (l) { var s = l.protocol, p = l.port || (s === \"https:\" ? \"443\" : \"80\"); "
        "var o = s + \"//\" + l.hostname + \":\" + p; "
        "return (s === \"http:\" || s === \"https:\") && (false";
    for (const auto& origin : origins) test += " || o === " + literal(origin);
    return test + "); })(location)";
}

std::string constantFunction(const std::optional<std::string>& text) {
    return "(function (v) { return function () { return v; }; })(" + literal(text) + ")";
}

}  // namespace

std::string bridgeInstallScript(const std::string& object, const std::string& handler, const std::string& token,
                                const std::vector<std::string>& hosts, const std::vector<std::string>& methods,
                                const std::map<std::string, std::optional<std::string>>& values) {
    std::string s;
    s += "(function () {\n";
    s += "  if (!(" + hostTest(hosts) + ")) return;\n";
    s += "  var handlers = window.webkit && window.webkit.messageHandlers;\n";
    s += "  var channel = handlers && handlers[" + literal(handler) + "];\n";
    s += "  if (!channel) return;\n";
    // Taken now, before the page's scripts could replace them.
    s += "  var post = channel.postMessage.bind(channel);\n";
    s += "  var stringify = JSON.stringify;\n";
    s += "  var slice = Array.prototype.slice;\n";
    s += "  var token = " + literal(token) + ";\n";
    s += "  var bridge = {};\n";
    s += "  function method(name) {\n";
    s += "    return function () {\n";
    s += "      post(stringify({ token: token, method: name, args: slice.call(arguments) }));\n";
    s += "    };\n";
    s += "  }\n";
    for (const auto& name : methods) s += "  bridge[" + literal(name) + "] = method(" + literal(name) + ");\n";
    for (const auto& [name, text] : values) s += "  bridge[" + literal(name) + "] = " + constantFunction(text) + ";\n";
    s += "  window[" + literal(object) + "] = bridge;\n";
    s += "})();\n";
    return s;
}

std::string bridgeValueRefreshScript(const std::string& object, const std::vector<std::string>& hosts,
                                     const std::string& name, const std::optional<std::string>& text) {
    std::string s = "(function () {\n";
    s += "  if (!(" + hostTest(hosts) + ")) return;\n";
    s += "  var bridge = window[" + literal(object) + "];\n";
    s += "  if (!bridge || (typeof bridge !== \"object\" && typeof bridge !== \"function\")) return;\n";
    s += "  bridge[" + literal(name) + "] = " + constantFunction(text) + ";\n";
    s += "})();\n";
    return s;
}

std::string personInputScript(const std::string& handler, double windowSeconds) {
    // Times are the page's own (performance.now() in this world, whose functions the page's
    // scripts cannot replace), taken as the document starts answering each event: an input that
    // waited while the page was busy keeps its window for when it is answered. Two turns of
    // zero-delay timers: the first comes before any the event's handlers queued (the engine's
    // scheduled location change or form submission), the second after them. The engine's
    // navigation for a person's submitted form (or clicked link) is told again as it starts, in
    // that queued work: it keeps the input's word on the address the submit or click named, however
    // late a busy page or a starved process lets it run, since it comes before the second turn.
    return "(function () {\n"
           "  var handlers = window.webkit && window.webkit.messageHandlers;\n"
           "  var channel = handlers && handlers[" + literal(handler) + "];\n"
           "  if (!channel) return;\n"
           "  var windowMs = " + std::to_string(static_cast<long>(windowSeconds * 1000)) + ";\n"
           "  var count = Math.floor(Math.random() * 1e9);\n"
           "  var input = 0, answered = 0, queuedRun = true;\n"
           "  var starts = { pointerdown: 1, keydown: 1 };\n"
           "  function current() { return input && !queuedRun && performance.now() - answered <= windowMs ? input : 0; }\n"
           // The address the live input's own click or submit named (and which input).
           "  var named = '', namedBy = 0;\n"
           "  function announce(url, own) {\n"
           "    var by = current();\n"
           "    if (own) { named = by ? url : ''; namedBy = by; }\n"
           "    else if (!by && !queuedRun && input && input === namedBy && url === named) by = input;\n"
           "    channel.postMessage('nav:' + by + ':' + url);\n"
           "  }\n"
           // A clicked link or a submitted form is announced only when it moves the main document
           // or opens a new window (which this view opens in place): its own target, else the
           // document's base target, is none, _self, _parent, _top or _blank. One aimed at a name
           // moves that frame (or window), never as the person's. The engine's navigation question
           // names no frame but a new window's, so the link's or form's own document decides.
           "  function leadsHere(own) {\n"
           "    var base = document.querySelector('base[target]');\n"
           "    var target = own !== null ? own : base ? base.getAttribute('target') : '';\n"
           "    return /^(_self|_parent|_top|_blank)?$/i.test(target);\n"
           "  }\n"
           "  function ownTarget(element, name) { return element && element.hasAttribute(name) ? element.getAttribute(name) : null; }\n"
           // Where a submitted form goes, as the engine sends it: the submitter's own action,
           // method and target before the form's (read through the form's own getters, which a
           // field named "action" cannot hide); a GET carries the fields as the query.
           "  var formGet = function (name) { return Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, name).get; };\n"
           "  var formAction = formGet('action'), formMethod = formGet('method');\n"
           "  function submitted(form, submitter) {\n"
           "    var by = function (name) { return submitter && submitter.hasAttribute(name); };\n"
           "    var method = String(by('formmethod') ? submitter.formMethod : formMethod.call(form)).toLowerCase();\n"
           "    var target = by('formtarget') ? submitter.getAttribute('formtarget') : ownTarget(form, 'target');\n"
           "    if (method === 'dialog' || !leadsHere(target)) return null;\n"
           "    var url = new URL(by('formaction') ? submitter.formAction : formAction.call(form), document.baseURI);\n"
           "    if (method !== 'get' || !/^https?:$/.test(url.protocol)) return url.href;\n"
           "    var data; try { data = new FormData(form, submitter || undefined); } catch (e) { data = new FormData(form); }\n"
           "    return url.href.replace(/[?#].*$/, '') + '?' + new URLSearchParams(data).toString() + url.hash;\n"
           "  }\n"
           "  function seen(event) {\n"
           "    if (event.isTrusted && (event.type.indexOf('key') !== 0 || event.key === 'Enter' || event.key === ' ')) {\n"
           "      if (starts[event.type]) input = ++count;\n"
           "      if (input) {\n"
           "        var at = answered = performance.now();\n"
           "        queuedRun = false;\n"
           "        channel.postMessage((starts[event.type] ? 'start:' : 'more:') + input);\n"
           "        setTimeout(function () { setTimeout(function () { if (answered === at) queuedRun = true; }, 0); }, 0);\n"
           "      }\n"
           "    }\n"
           "    if (event.type !== 'click') return;\n"
           "    var target = event.target;\n"
           "    var link = target && target.closest ? target.closest('a[href], area[href]') : null;\n"
           "    if (!link || typeof link.href !== 'string' || !leadsHere(ownTarget(link, 'target'))) return;\n"
           "    announce(link.href, true);\n"
           // The engine refuses a local file to a page that is not one itself in the page's own
           // process, and never asks about it: such a link is told apart, once the click's handlers
           // have had their say (one of them may cancel it), with the input it answers.
           "    if (link.protocol === 'file:' && location.protocol !== 'file:') {\n"
           "      var by = current(), href = link.href;\n"
           "      setTimeout(function () { if (!event.defaultPrevented) channel.postMessage('unasked:' + by + ':' + href); }, 0);\n"
           "    }\n"
           "  }\n"
           "  window.addEventListener('submit', function (event) {\n"
           "    if (!event.isTrusted || !(event.target instanceof HTMLFormElement)) return;\n"
           "    var url = submitted(event.target, event.submitter);\n"
           "    if (url) announce(url, true);\n"
           "  }, true);\n"
           "  ['pointerdown', 'pointerup', 'click', 'keydown', 'keyup'].forEach(function (type) {\n"
           "    window.addEventListener(type, seen, true);\n"
           "  });\n"
           "  var navigation = window.navigation;\n"
           "  if (navigation && navigation.addEventListener)\n"
           "    navigation.addEventListener('navigate', function (event) {\n"
           "      if (event.destination && typeof event.destination.url === 'string') announce(event.destination.url);\n"
           "    });\n"
           "})();\n";
}

std::string pasteScript(const std::string& handler) {
    // Every paste the engine makes (a key's, the context menu's, a middle press's) dispatches a
    // trusted paste event before it reads anything: this world's listener, the first on the window,
    // cancels each one, so the engine reads nothing and the page hears nothing of it. A middle press
    // pastes the primary selection only where the press itself lands in the editable place that has
    // the caret; elsewhere (plain text, a framed ad) it pastes nothing. Any other paste asks for the
    // clipboard: into the editable place with the caret (a text field of any type, a text area, an
    // editable element, in a shadow root open or closed: the engine's editing decides, not the
    // element's kind), else as a browser gives it to a page with no such place, in the paste event
    // alone. The text lands as one edit of the engine's: one replace, one input event, one undo step.
    return "(function () {\n"
           "  var handlers = window.webkit && window.webkit.messageHandlers;\n"
           "  var channel = handlers && handlers[" + literal(handler) + "];\n"
           "  if (!channel) return;\n"
           "  var post = channel.postMessage.bind(channel);\n"
           "  var middle = false, pressed = null;\n"
           "  function press(event) {\n"
           "    if (!event.isTrusted) return;\n"
           "    middle = event.type === 'mousedown' && event.button === 1;\n"
           "    pressed = middle ? event.composedPath()[0] : null;\n"
           "  }\n"
           "  window.addEventListener('mousedown', press, true);\n"
           "  window.addEventListener('keydown', press, true);\n"
           // The focused element, through open shadow roots (a closed one's host stands for it).
           "  function focusedElement() {\n"
           "    var element = document.activeElement;\n"
           "    while (element && element.shadowRoot && element.shadowRoot.activeElement) element = element.shadowRoot.activeElement;\n"
           "    return element;\n"
           "  }\n"
           // The caret (or selection) lies in a place the engine edits.
           "  function editing() {\n"
           "    try { return document.queryCommandEnabled('insertText') ? focusedElement() : null; } catch (e) { return null; }\n"
           "  }\n"
           "  function within(outer, node) {\n"
           "    for (; node; node = node.parentNode || node.host) if (node === outer) return true;\n"
           "    return false;\n"
           "  }\n"
           "  function escaped(text) {\n"
           "    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');\n"
           "  }\n"
           // A line of an editable element as a browser's paste writes it: runs of spaces kept,
           // tabs as tabs.
           "  function markupLine(line) {\n"
           "    return escaped(line).replace(/  /g, ' \\u00a0').replace(/^ | $/g, '\\u00a0')\n"
           "      .replace(/\\t/g, '<span style=\"white-space:pre\">\\t</span>');\n"
           "  }\n"
           // A text area's value replaced at once, and the input the page hears of it.
           "  function replaceValue(field, text, start, end, type) {\n"
           "    field.setRangeText(text, start, end, 'end');\n"
           "    field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: type, data: type === 'insertFromPaste' ? text : null }));\n"
           "  }\n"
           // The text cut to what a field's maxlength leaves beside the rest of its value, in UTF-16
           // units and never inside a surrogate pair, as the engine cuts a paste of its own; a cut is
           // told (and a field of no limit, or one the limit does not apply to, takes it whole).
           "  var limited = false;\n"
           "  function withinLimit(field, text) {\n"
           "    if (!(field instanceof HTMLInputElement || field instanceof HTMLTextAreaElement) || field.maxLength < 0) return text;\n"
           "    var start = field.selectionStart, end = field.selectionEnd;\n"
           "    if (typeof start !== 'number' || typeof end !== 'number') return text;\n"
           "    var room = Math.max(0, field.maxLength - (field.value.length - (end - start)));\n"
           "    if (text.length <= room) return text;\n"
           "    limited = true;\n"
           "    var last = text.charCodeAt(room - 1);\n"
           "    return text.slice(0, room > 0 && last >= 0xd800 && last <= 0xdbff ? room - 1 : room);\n"
           "  }\n"
           // A line inserted by the engine, which cuts it at a maxlength where the script cannot see
           // the field's selection (an email field, a field in a closed shadow root): the input event
           // of the insertion says what landed, shorter than the line when the engine cut it.
           "  var heard = null;\n"
           "  window.addEventListener('input', function (event) {\n"
           "    if (event.isTrusted && heard === false && typeof event.data === 'string') heard = event.data;\n"
           "  }, true);\n"
           "  function insertLine(text) {\n"
           "    heard = false;\n"
           "    try { var done = document.execCommand('insertText', false, text); } finally { var landed = heard; heard = null; }\n"
           "    if (typeof landed === 'string' && landed.length < text.length) limited = true;\n"
           "    return done;\n"
           "  }\n"
           // The last paste into each text area, while it can still be undone or made again.
           "  var pasted = new WeakMap();\n"
           // Inserts the text over the selection as one edit. A text of many lines is one replace,
           // never the typing of a line at a time (the engine's editing lays the text out twice
           // before it is in: a second for 300 KB): a text area takes it as it is (CRLF and CR as
           // line feeds) in one replace of its value, which Control+Z takes back whole while the
           // value is as the paste left it; a one-line field with spaces for its breaks; an
           // editable element as one edit of the engine's, its runs of spaces kept and its breaks
           // as markup, a last one marked as the engine's own paste marks it (else it is dropped).
           // Its lines go in as one block: the engine's replace puts in each node it is given by a
           // step of its own, which with a bare break a line costs more than laying the text out,
           // and then moves only the first and last lines into the paragraphs around the caret.
           // Empty lines before the first stay bare breaks, which the block would swallow; the last
           // line, unless a break ends the text, follows the block (after a break of its own where
           // the line before it is empty, as a block's last break starts no line), so that no block
           // ends the element, which the engine's innerText would read with one more break.
           "  function insert(field, text) {\n"
           "    text = text.replace(/\\r\\n?/g, '\\n');\n"
           "    if (text.indexOf('\\n') >= 0 && field instanceof HTMLInputElement) text = text.replace(/\\n/g, ' ');\n"
           "    text = withinLimit(field, text);\n"
           "    if (text === '') return true;\n"
           "    if (text.indexOf('\\n') < 0) return insertLine(text);\n"
           "    if (field instanceof HTMLTextAreaElement) {\n"
           "      var start = field.selectionStart, end = field.selectionEnd, before = field.value.slice(start, end);\n"
           "      replaceValue(field, text, start, end, 'insertFromPaste');\n"
           "      pasted.set(field, { start: start, before: before, text: text, value: field.value, undone: false });\n"
           "      return true;\n"
           "    }\n"
           "    var last = text.charAt(text.length - 1) === '\\n';\n"
           "    var markup = escaped(text);\n"
           "    if (field.isContentEditable) {\n"
           "      var lines = (last ? text.slice(0, -1) : text).split('\\n').map(markupLine), lead = 0;\n"
           "      while (lead < lines.length - 1 && lines[lead] === '') ++lead;\n"
           "      var rest = lines.slice(lead), after = last || rest.length < 2 ? '' : rest.pop();\n"
           "      markup = '<br>'.repeat(lead) + (rest.length < 2 && !after ? rest[0]\n"
           "        : '<div>' + rest.join('<br>') + (after && rest[rest.length - 1] === '' ? '<br>' : '') + '</div>' + after);\n"
           "    }\n"
           "    if (last) markup += '<br class=\"Apple-interchange-newline\">';\n"
           "    return document.execCommand('insertHTML', false, markup);\n"
           "  }\n"
           // Undoes or makes again a text area's last paste, where its value is as that left it (or,
           // `asking`, tells whether it would).
           "  function undoPaste(field, command, asking) {\n"
           "    var paste = pasted.get(field);\n"
           "    if (!paste || paste.undone !== (command === 'redo') || field.value !== paste.value) return false;\n"
           "    if (asking) return true;\n"
           "    if (command === 'undo') replaceValue(field, paste.before, paste.start, paste.start + paste.text.length, 'historyUndo');\n"
           "    else replaceValue(field, paste.text, paste.start, paste.start + paste.before.length, 'historyRedo');\n"
           "    paste.undone = command === 'undo';\n"
           "    paste.value = field.value;\n"
           "    return true;\n"
           "  }\n"
           "  function paste(target, text) {\n"
           "    var data = new DataTransfer();\n"
           "    data.setData('text/plain', text);\n"
           "    return target.dispatchEvent(new ClipboardEvent('paste', { bubbles: true, cancelable: true, composed: true, clipboardData: data }));\n"
           "  }\n"
           "  function land(answer, into) {\n"
           "    if (!answer || typeof answer[0] !== 'string' || answer[0] === '') return;\n"
           "    var text = answer[0];\n"
           "    if (into) {\n"
           "      var field = editing();\n"
           "      if (!field) { post('dropped'); return; }\n"
           "      limited = false;\n"
           "      if (paste(field, text)) insert(field, text);\n"
           "    } else if (into === null) {\n"
           "      paste(document.activeElement || document.body || document.documentElement, text);\n"
           "    }\n"
           "    if (answer[1] || limited) post('cut');\n"
           "  }\n"
           "  window.addEventListener('paste', function (event) {\n"
           "    if (!event.isTrusted) return;\n"
           "    event.preventDefault();\n"
           "    event.stopImmediatePropagation();\n"
           "    var field = editing();\n"
           "    if (middle) {\n"
           "      if (!field || !within(field, pressed)) return;\n"
           "      post('primary').then(function (answer) { land(answer, field); }, function () {});\n"
           "    } else {\n"
           "      post('clipboard').then(function (answer) { land(answer, field); }, function () {});\n"
           "    }\n"
           "  }, true);\n"
           // The edit menu's undo and redo, asked of the top document's script by the app: whether
           // the text area with the caret, in this document or a frame this world reaches, has a
           // paste to take back or make again, and (`act`) doing it. Otherwise the app asks the engine.
           "  window.tallyoPasteEdit = function (command, act) {\n"
           "    var element = document.activeElement;\n"
           "    if (element instanceof HTMLIFrameElement || element instanceof HTMLFrameElement) {\n"
           "      try { return element.contentWindow.tallyoPasteEdit(command, act) === true; } catch (e) { return false; }\n"
           "    }\n"
           "    var field = editing();\n"
           "    return field instanceof HTMLTextAreaElement && undoPaste(field, command, !act);\n"
           "  };\n"
           // Undo and redo of the engine's edits in the editable place with the caret, where the
           // page's own handlers left the key alone.
           "  window.addEventListener('keydown', function (event) {\n"
           "    if (!event.isTrusted || event.defaultPrevented || !event.ctrlKey || event.altKey || event.metaKey) return;\n"
           "    var key = event.key.toLowerCase();\n"
           "    var command = key === 'z' ? (event.shiftKey ? 'redo' : 'undo') : key === 'y' && !event.shiftKey ? 'redo' : '';\n"
           "    var field = editing();\n"
           "    if (!command || !field) return;\n"
           "    event.preventDefault();\n"
           "    if (!(field instanceof HTMLTextAreaElement && undoPaste(field, command))) document.execCommand(command);\n"
           "  });\n"
           "})();\n";
}

std::string userAgentScript(const std::string& agent) {
    std::string version = agent.rfind("Mozilla/", 0) == 0 ? agent.substr(8) : agent;
    std::string s = "(function () {\n";
    s += "  function constant(v) { return { get: function () { return v; }, configurable: true }; }\n";
    s += "  Object.defineProperty(Navigator.prototype, \"userAgent\", constant(" + literal(agent) + "));\n";
    s += "  Object.defineProperty(Navigator.prototype, \"appVersion\", constant(" + literal(version) + "));\n";
    s += "})();\n";
    return s;
}

std::vector<std::string> allowedOriginsOf(const std::string& entry, const std::vector<std::string>& schemes) {
    std::string text = entry;
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    if (text.empty()) return {};
    if (text.find("://") != std::string::npos) {
        std::string origin = webOriginOf(text);
        if (origin.empty()) return {};
        return {origin};
    }
    // The host: in brackets (IPv6), else up to a port or a path.
    std::string host;
    size_t after;
    if (text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string::npos) return {};
        host = text.substr(1, close - 1);
        after = close + 1;
    } else {
        after = std::min(text.find_first_of(":/"), text.size());
        host = text.substr(0, after);
    }
    if (host.empty()) return {};
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // What follows the host: nothing, or ":port" before any path.
    std::string rest = text.substr(after);
    rest = rest.substr(0, rest.find('/'));
    std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    long port = 0;  // the scheme's own
    if (!rest.empty()) {
        if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6 ||
            rest.find_first_not_of("0123456789", 1) != std::string::npos)
            return {};
        port = std::stol(rest.substr(1));
        if (port < 1 || port > 65535) return {};
    }
    std::vector<std::string> origins;
    for (const auto& scheme : schemes) {
        if (scheme != "http" && scheme != "https") continue;
        std::string origin = scheme + "://" + shown + ":" + std::to_string(port ? port : scheme == "https" ? 443 : 80);
        if (std::find(origins.begin(), origins.end(), origin) == origins.end()) origins.push_back(origin);
    }
    return origins;
}

}  // namespace ui
