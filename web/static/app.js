// The shell of the service's pages: one view per hash path, the CWebComm bridge when the
// page runs inside the client, the four page functions the client calls, and the small
// toolkit `kv` that every page in pages/<name>.js builds on.
//
// A page registers itself with kv.registerView("/name", {title, mount(root), unmount(),
// onDevStatus(list), onDataCache(key, value), onHostResponse(message, sn),
// onServerResponse(sn, ack, msg)}). The shell mounts the view of the current hash path
// into a fresh <section id="view-name"> whose first child is the view's <h2> title.
(function () {
    "use strict";

    // The pages the client opens; a page file that is missing still gets a titled view.
    var titles = {
        "/deviceGroupManage": "Device Manage",
        "/alarmConfiguration": "Alarm Configuration",
        "/eMap": "EMap",
        "/eventRetrieval": "Event Retrieval",
        "/systemSet": "Setting",
        "/log": "System Log",
        "/recordPlan": "Record Schedule",
        "/userManage": "User Manage",
        "/alarmInformation": "Alarm Information",
        "/realtimeAlarmInformation": "Real-time Alarm Information",
        "/videoFileManage": "Video File Manage",
        "/pictureFileManage": "Picture File Manage"
    };
    var registered = {};
    var current = null; // {path, view, root}
    var started = false; // the first render ran (DOMContentLoaded)

    // What the client sent, in order of arrival, for tests: the latest entries of each kind
    // only, so that a page open all day does not keep every notification (an alarm is about
    // a kilobyte, a device status map up to a megabyte). kvReceivedCount counts every
    // arrival since the page loaded, also those no longer kept; a test that reads more
    // entries than are kept raises its kind in kvReceivedKept.
    window.kvReceived = { hostResponse: [], devStatus: [], dataCache: [], serverResponse: [] };
    window.kvReceivedCount = { hostResponse: 0, devStatus: 0, dataCache: 0, serverResponse: 0 };
    window.kvReceivedKept = { hostResponse: 100, devStatus: 16, dataCache: 100, serverResponse: 100 };
    function remember(kind, entry) {
        window.kvReceivedCount[kind] += 1;
        var list = window.kvReceived[kind];
        list.push(entry);
        // Dropped in batches, so that a full list is not moved at every arrival.
        var kept = Math.max(1, Number(window.kvReceivedKept[kind]) || 1);
        if (list.length > kept + Math.ceil(kept / 8))
            list.splice(0, list.length - kept);
    }
    window.kvViews = titles;
    window.kvCurrentView = "";
    window.CWebComm = null;
    window.kvBridgeReady = false;

    var kv = {};
    window.kv = kv;

    // ---- language ----
    // The service writes the language of the "language" cookie into <html lang>: "en" (the
    // source language of every text), "zh_CN" or "de". Texts, counted texts and dates all
    // follow it; the client reloads its open pages when its language changes.
    var LOCALES = { en: "en-US", zh_CN: "zh-CN", de: "de-DE" };
    kv.languages = Object.keys(LOCALES);
    kv.lang = Object.prototype.hasOwnProperty.call(LOCALES, document.documentElement.lang)
        ? document.documentElement.lang : "en";
    kv.locale = LOCALES[kv.lang];
    // English needs a table only for counted texts, whose singular differs from the key.
    var texts = { en: {}, zh_CN: {}, de: {} };
    kv.addTexts = function (lang, table) {
        if (!texts[lang])
            texts[lang] = {};
        Object.keys(table || {}).forEach(function (key) {
            texts[lang][key] = table[key];
        });
    };
    kv.hasText = function (lang, text) {
        return !!texts[lang] && Object.prototype.hasOwnProperty.call(texts[lang], text);
    };
    // A language's own entry of a text (a text, or [one, other]); undefined when it has none.
    kv.textEntry = function (lang, text) {
        return kv.hasText(lang, text) ? texts[lang][text] : undefined;
    };
    // The source texts a language has an entry for (for a check that no language lacks one).
    kv.textKeys = function (lang) {
        return Object.keys(texts[lang] || {});
    };
    function entryOf(text) {
        if (kv.hasText(kv.lang, text))
            return texts[kv.lang][text];
        return kv.hasText("en", text) ? texts.en[text] : text;
    }
    kv.t = function (text) {
        var entry = entryOf(text);
        return Array.isArray(entry) ? entry[entry.length - 1] : entry;
    };
    kv.addTexts("zh_CN", {
        "Device Manage": "设备管理",
        "Alarm Configuration": "报警配置",
        "EMap": "电子地图",
        "Event Retrieval": "事件检索",
        "Setting": "设置",
        "System Log": "系统日志",
        "Record Schedule": "录像计划",
        "User Manage": "用户管理",
        "Alarm Information": "报警信息",
        "Real-time Alarm Information": "实时报警信息",
        "Video File Manage": "录像文件管理",
        "Picture File Manage": "图片文件管理",
        "Pages of the local service": "本地服务页面",
        "This page is being prepared.": "此页面正在准备中。",
        "No notifications yet": "暂无通知",
        "standalone": "独立",
        "connected": "已连接",
        "Loading...": "加载中...",
        "No data": "暂无数据",
        "Saved": "已保存",
        "Save": "保存",
        "Cancel": "取消",
        "OK": "确定",
        "Refresh": "刷新",
        "Previous": "上一页",
        "Next": "下一页",
        "Page %1 of %2": "第 %1 页，共 %2 页",
        "Request failed: %1": "请求失败：%1",
        "No permission": "没有权限",
        "Device status changed": "设备状态已变化",
        "Host response %1": "主机应答 %1",
        "Notification %1": "通知 %1",
        "Service answer %1 (%2)": "服务应答 %1 (%2)",
        "Motion detection": "移动侦测",
        "Video loss": "视频丢失",
        "Alarm (%1)": "报警 (%1)",
        "Motion detected": "检测到移动"
    });
    kv.addTexts("de", {
        "Device Manage": "Geräteverwaltung",
        "Alarm Configuration": "Alarmkonfiguration",
        "EMap": "E-Karte",
        "Event Retrieval": "Ereignissuche",
        "Setting": "Einstellungen",
        "System Log": "Systemprotokoll",
        "Record Schedule": "Aufzeichnungsplan",
        "User Manage": "Benutzerverwaltung",
        "Alarm Information": "Alarminformationen",
        "Real-time Alarm Information": "Echtzeit-Alarminformationen",
        "Video File Manage": "Videodateiverwaltung",
        "Picture File Manage": "Bilddateiverwaltung",
        "Pages of the local service": "Seiten des lokalen Dienstes",
        "This page is being prepared.": "Diese Seite wird vorbereitet.",
        "No notifications yet": "Noch keine Benachrichtigungen",
        "standalone": "eigenständig",
        "connected": "verbunden",
        "Loading...": "Wird geladen...",
        "No data": "Keine Daten",
        "Saved": "Gespeichert",
        "Save": "Speichern",
        "Cancel": "Abbrechen",
        "OK": "OK",
        "Refresh": "Aktualisieren",
        "Previous": "Zurück",
        "Next": "Weiter",
        "Page %1 of %2": "Seite %1 von %2",
        "Request failed: %1": "Anfrage fehlgeschlagen: %1",
        "No permission": "Keine Berechtigung",
        "Device status changed": "Gerätestatus geändert",
        "Host response %1": "Antwort des Clients %1",
        "Notification %1": "Benachrichtigung %1",
        "Service answer %1 (%2)": "Antwort des Dienstes %1 (%2)",
        "Motion detection": "Bewegungserkennung",
        "Video loss": "Videoverlust",
        "Alarm (%1)": "Alarm (%1)",
        "Motion detected": "Bewegung erkannt"
    });
    // kv.tf("Page %1 of %2", 1, 3): translated, then %1.. filled in.
    kv.tf = function (text) {
        var out = kv.t(text);
        for (var i = 1; i < arguments.length; ++i)
            out = out.split("%" + i).join(String(arguments[i]));
        return out;
    };
    // A counted text: kv.tn("%1 files deleted", n, ...) takes the form for n in the page's
    // language and fills in %1 = n, %2.. = the further arguments. Its entry is
    // [one, other] in languages that tell one from many (English, German), a single text
    // in those that do not (Chinese).
    var pluralRules = typeof Intl !== "undefined" && Intl.PluralRules ? new Intl.PluralRules(kv.locale) : null;
    kv.tn = function (text, count) {
        var entry = entryOf(text);
        var form = entry;
        if (Array.isArray(entry)) {
            var one = pluralRules ? pluralRules.select(Number(count)) === "one" : Number(count) === 1;
            form = one ? entry[0] : entry[entry.length - 1];
        }
        var out = String(form);
        for (var i = 1; i < arguments.length; ++i)
            out = out.split("%" + i).join(String(arguments[i]));
        return out;
    };

    // ---- DOM ----
    // kv.el("button", {className: "btn", text: "Save", on: {click: fn}, attrs: {...},
    // dataset: {...}, style: {...}, value, type, checked, disabled, ...}, [children]).
    // Texts go through textContent only; markup properties are refused.
    kv.el = function (tag, props, children) {
        var node = document.createElement(tag);
        props = props || {};
        Object.keys(props).forEach(function (key) {
            var value = props[key];
            if (value === undefined || value === null)
                return;
            if (key === "text")
                node.textContent = String(value);
            else if (key === "className" || key === "class")
                node.className = value;
            else if (key === "on")
                Object.keys(value).forEach(function (type) { node.addEventListener(type, value[type]); });
            else if (key === "attrs")
                Object.keys(value).forEach(function (name) { node.setAttribute(name, String(value[name])); });
            else if (key === "dataset")
                Object.keys(value).forEach(function (name) { node.dataset[name] = String(value[name]); });
            else if (key === "style")
                Object.keys(value).forEach(function (name) { node.style[name] = value[name]; });
            else if (key !== "innerHTML" && key !== "outerHTML")
                node[key] = value;
        });
        kv.append(node, children);
        return node;
    };
    kv.append = function (node, children) {
        if (children === undefined || children === null)
            return node;
        (Array.isArray(children) ? children : [children]).forEach(function (child) {
            if (child === undefined || child === null || child === false)
                return;
            node.appendChild(typeof child === "object" ? child : document.createTextNode(String(child)));
        });
        return node;
    };
    kv.clear = function (node) {
        while (node.firstChild)
            node.removeChild(node.firstChild);
        return node;
    };

    // A modal box over the page: kv.dialog({title, content: [nodes], okText, onOk}).
    // onOk may return false (stay open) or a Promise (closes when it resolves to anything
    // but false). Returns the function that closes the box. Enter in a field presses OK,
    // Escape cancels.
    kv.dialog = function (options) {
        var overlay = kv.el("div", { className: "overlay" });
        function close() {
            if (overlay.parentNode)
                overlay.parentNode.removeChild(overlay);
        }
        var ok = kv.el("button", { className: "btn primary okBtn", text: options.okText || kv.t("OK") });
        var cancel = kv.el("button", { className: "btn cancelBtn", text: kv.t("Cancel"), on: { click: close } });
        ok.addEventListener("click", function () {
            var result = options.onOk ? options.onOk() : true;
            Promise.resolve(result).then(function (value) {
                if (value !== false)
                    close();
            }, function () {});
        });
        overlay.addEventListener("keydown", function (event) {
            if (event.isComposing || event.defaultPrevented)
                return;
            if (event.key === "Escape") {
                event.preventDefault();
                close();
            } else if (event.key === "Enter") {
                var tag = event.target && event.target.tagName;
                // A focused button or a text area answers Enter itself.
                if (tag === "BUTTON" || tag === "TEXTAREA")
                    return;
                event.preventDefault();
                ok.click();
            }
        });
        overlay.appendChild(kv.el("div", { className: "dialog", attrs: { role: "dialog" } }, [
            kv.el("h3", { text: options.title || "" }),
            kv.el("div", { className: "dialogBody" }, options.content || []),
            kv.el("div", { className: "buttons" }, [ok, cancel])
        ]));
        document.body.appendChild(overlay);
        var first = overlay.querySelector("input, select");
        if (first)
            first.focus();
        return close;
    };

    kv.toast = function (text) {
        var box = document.getElementById("kvToasts");
        if (!box) {
            box = kv.el("div", { id: "kvToasts", className: "toasts" });
            document.body.appendChild(box);
        }
        var item = kv.el("div", { className: "toast", text: text });
        box.appendChild(item);
        setTimeout(function () {
            if (item.parentNode)
                item.parentNode.removeChild(item);
        }, 3000);
        return item;
    };

    // kv.perFrame(fn): a function that has fn run once at the next animation frame, however
    // often it is called before then, so that a burst of notifications is drawn once. A
    // hidden page gets no frames; there fn runs after FRAME_FALLBACK_MS instead, so that
    // the page is up to date when it is shown. cancel() drops a pending run.
    var FRAME_FALLBACK_MS = 250;
    kv.perFrame = function (fn) {
        var frame = 0;
        var timer = 0;
        function cancel() {
            if (frame)
                cancelAnimationFrame(frame);
            if (timer)
                clearTimeout(timer);
            frame = 0;
            timer = 0;
        }
        function run() {
            cancel();
            fn();
        }
        function schedule() {
            if (frame || timer)
                return;
            frame = requestAnimationFrame(run);
            timer = setTimeout(run, FRAME_FALLBACK_MS);
        }
        schedule.cancel = cancel;
        return schedule;
    };

    // A page's own style sheet, added once: lines of CSS under the element id.
    kv.addStyle = function (id, lines) {
        if (document.getElementById(id))
            return;
        document.head.appendChild(kv.el("style", { id: id, text: lines.join("\n") }));
    };

    // Events and alarms as the service reports them, shared by the alarm and event pages.
    kv.eventTypes = { 1: "Motion detection", 2: "Video loss" };
    kv.eventTypeText = function (type) {
        return kv.eventTypes[type] ? kv.t(kv.eventTypes[type]) : kv.tf("Alarm (%1)", type);
    };
    // An alarm from a notification value (JSON text) or an event object; null when unusable.
    kv.readAlarm = function (value) {
        var alarm = value;
        if (typeof value === "string") {
            try {
                alarm = JSON.parse(value);
            } catch (e) {
                return null;
            }
        }
        if (!alarm || typeof alarm !== "object" || alarm.id === undefined || alarm.id === null)
            return null;
        alarm.id = String(alarm.id);
        alarm.acknowledged = alarm.acknowledged === true;
        return alarm;
    };

    // Date and time of seconds since 1970 in the page's language ("12/25/2026, 08:54:01 PM",
    // "25.12.2026, 20:54:01", "2026/12/25 20:54:01"); the time of day alone with formatClock.
    var dateTimeFormat = null;
    var clockFormat = null;
    function dateOf(seconds) {
        var d = new Date(Number(seconds) * 1000);
        return seconds === null || seconds === undefined || seconds === "" || isNaN(d.getTime()) ? null : d;
    }
    kv.formatTime = function (seconds) {
        var d = dateOf(seconds);
        if (!d)
            return "";
        if (!dateTimeFormat) {
            dateTimeFormat = new Intl.DateTimeFormat(kv.locale, {
                year: "numeric", month: "2-digit", day: "2-digit",
                hour: "2-digit", minute: "2-digit", second: "2-digit"
            });
        }
        return dateTimeFormat.format(d);
    };
    kv.formatClock = function (seconds) {
        var d = dateOf(seconds);
        if (!d)
            return "";
        if (!clockFormat)
            clockFormat = new Intl.DateTimeFormat(kv.locale, { hour: "2-digit", minute: "2-digit", second: "2-digit" });
        return clockFormat.format(d);
    };

    // A text the service wrote into an event ("Motion detected"), in the page's language
    // when it is one of the service's own; a text a user typed stays as it is.
    var serviceTexts = ["Motion detected"];
    kv.serviceText = function (text) {
        text = text === undefined || text === null ? "" : String(text);
        return serviceTexts.indexOf(text) >= 0 ? kv.t(text) : text;
    };

    // ---- bridge ----
    var bridgeResolve;
    var bridgePromise = new Promise(function (resolve) { bridgeResolve = resolve; });
    kv.bridge = function () {
        return window.CWebComm;
    };
    kv.bridgeReady = function () {
        return bridgePromise;
    };
    function connectBridge() {
        if (typeof qt === "undefined" || !qt.webChannelTransport || typeof QWebChannel === "undefined") {
            bridgeResolve(null);
            return;
        }
        // Inside the client the tab names the page: the shell's own title and status bars
        // are for a page opened in a browser.
        if (document.body)
            document.body.classList.add("embedded");
        else
            document.addEventListener("DOMContentLoaded", function () { document.body.classList.add("embedded"); });
        try {
            new QWebChannel(qt.webChannelTransport, function (channel) {
                window.CWebComm = channel.objects.CWebComm || null;
                window.kvBridgeReady = window.CWebComm !== null;
                var badge = document.getElementById("bridgeState");
                if (badge && window.kvBridgeReady) {
                    badge.textContent = kv.t("connected");
                    badge.className = "badge connected";
                }
                bridgeResolve(window.CWebComm);
            });
        } catch (e) {
            bridgeResolve(null);
        }
    }

    // kv.call("BrowseFilePath", path) -> Promise of the method's result; rejects without
    // a client.
    kv.call = function (method) {
        var args = Array.prototype.slice.call(arguments, 1);
        return bridgePromise.then(function (bridge) {
            if (!bridge || typeof bridge[method] !== "function")
                return Promise.reject({ code: -1, message: "no client" });
            return new Promise(function (resolve) {
                bridge[method].apply(bridge, args.concat([function (result) { resolve(result); }]));
            });
        });
    };

    var serial = 0;
    function newSn() {
        serial += 1;
        return "web" + Date.now().toString(36) + "-" + serial;
    }
    // An asynchronous page-to-host message; the answer arrives through emitHostResponse.
    kv.host = function (obj) {
        var sn = newSn();
        obj = obj || {};
        obj.sn = sn;
        bridgePromise.then(function (bridge) {
            if (bridge)
                bridge.NotifyToHost(JSON.stringify(obj), sn);
        });
        return sn;
    };
    // A synchronous page-to-host message: the parsed answer, or null on a time-out. The
    // time-out is passed, so that the two-argument form is the one called.
    var HOST_SYNC_TIMEOUT_MS = 300;
    kv.hostSync = function (obj) {
        return bridgePromise.then(function (bridge) {
            if (!bridge)
                return null;
            return new Promise(function (resolve) {
                bridge.NotifyToHostSync(JSON.stringify(obj || {}), HOST_SYNC_TIMEOUT_MS, function (answer) {
                    try {
                        resolve(answer ? JSON.parse(answer) : null);
                    } catch (e) {
                        resolve(null);
                    }
                });
            });
        });
    };

    // ---- service ----
    var tokenPromise = null;
    kv.token = function () {
        if (!tokenPromise) {
            tokenPromise = kv.hostSync({ action: "getUserToken" }).then(function (answer) {
                return answer && typeof answer.token === "string" ? answer.token : "";
            });
        }
        return tokenPromise;
    };
    kv.api = function (method, path, body) {
        return kv.token().then(function (token) {
            var headers = { "Accept": "application/json" };
            if (token)
                headers["Authorization"] = "Bearer " + token;
            var init = { method: method, headers: headers, credentials: "same-origin" };
            if (body !== undefined) {
                headers["Content-Type"] = "application/json";
                init.body = JSON.stringify(body);
            }
            return fetch(path, init).then(function (response) {
                return response.json().catch(function () {
                    return { code: -1, message: "HTTP " + response.status };
                });
            }, function (error) {
                return { code: -1, message: String(error && error.message || error) };
            });
        }).then(function (answer) {
            if (answer && answer.code === 0)
                return answer;
            return Promise.reject({
                code: answer && typeof answer.code === "number" ? answer.code : -1,
                message: answer && answer.message ? String(answer.message) : "error"
            });
        });
    };
    // Types of user, as the service stores them in userType.
    kv.USER_TYPE_SUPER_ADMINISTRATOR = 1;
    kv.USER_TYPE_OPERATOR = 2;
    // The current user ({userName, userType, rights}), asked once per page.
    var userPromise = null;
    kv.user = function () {
        if (!userPromise)
            userPromise = kv.api("GET", "/api/user/info");
        return userPromise;
    };
    // A failed request as a short text for a toast.
    kv.failed = function (error) {
        kv.toast(kv.tf("Request failed: %1", error && error.message ? error.message : String(error)));
    };

    // ---- views ----
    function currentPath() {
        var hash = window.location.hash || "";
        return hash.indexOf("#") === 0 ? hash.substring(1) : hash;
    }
    function show(text) {
        var el = document.getElementById("lastEvent");
        if (el)
            el.textContent = text;
    }
    function dispatch(name, args) {
        if (!current || !current.view || typeof current.view[name] !== "function")
            return;
        try {
            current.view[name].apply(current.view, args);
        } catch (e) {
            if (window.console)
                console.error(name, e);
        }
    }

    kv.registerView = function (path, view) {
        registered[path] = view;
        if (view && view.title)
            titles[path] = view.title;
        // A page that registers late still shows; the deferred page files all register
        // before the first render.
        if (started && currentPath() === path)
            render();
    };
    kv.currentView = function () {
        return current ? current.path : "";
    };

    function unmountCurrent() {
        if (current && current.view && typeof current.view.unmount === "function") {
            try {
                current.view.unmount();
            } catch (e) {
                if (window.console)
                    console.error("unmount", e);
            }
        }
        current = null;
    }

    function renderIndex(box) {
        box.id = "view-index";
        box.className = "placeholder";
        box.appendChild(kv.el("h2", { text: kv.t("Pages of the local service") }));
        var list = kv.el("ul");
        Object.keys(titles).forEach(function (key) {
            list.appendChild(kv.el("li", null, kv.el("a", { href: "#" + key, text: kv.t(titles[key]) })));
        });
        box.appendChild(list);
    }

    function render() {
        unmountCurrent();
        var path = currentPath();
        var view = document.getElementById("view");
        var box = kv.el("section");
        var title;
        if (titles[path]) {
            title = kv.t(titles[path]);
            box.id = "view-" + path.substring(1);
            box.className = "page";
            box.appendChild(kv.el("h2", { className: "pageTitle", text: title }));
            current = { path: path, view: registered[path] || null, root: box };
            if (!current.view) {
                box.className = "placeholder";
                box.appendChild(kv.el("p", { text: kv.t("This page is being prepared.") }));
            }
        } else {
            title = "KvClient";
            renderIndex(box);
        }
        view.replaceChildren(box);
        document.getElementById("viewTitle").textContent = title;
        document.title = title;
        window.kvCurrentView = path;
        if (current && current.view && typeof current.view.mount === "function") {
            try {
                current.view.mount(box);
            } catch (e) {
                if (window.console)
                    console.error("mount", e);
            }
        }
    }

    // ---- the page functions the client calls (all arguments arrive as strings) ----
    window.emitHostResponse = function (message, sn) {
        message = String(message);
        sn = String(sn);
        remember("hostResponse", { message: message, sn: sn });
        show(kv.tf("Host response %1", sn));
        dispatch("onHostResponse", [message, sn]);
        return true;
    };
    window.emitDevStatus = function (message) {
        message = String(message);
        remember("devStatus", { message: message });
        show(kv.t("Device status changed"));
        var list = null;
        try {
            list = JSON.parse(message);
        } catch (e) {
            list = null;
        }
        if (Array.isArray(list))
            dispatch("onDevStatus", [list]);
        return true;
    };
    window.emitDataCacheNotify = function (key, value) {
        key = String(key);
        value = String(value);
        remember("dataCache", { key: key, value: value });
        show(kv.tf("Notification %1", key));
        dispatch("onDataCache", [key, value]);
        return true;
    };
    window.emitServerRespone = function (sn, ack, msg) {
        sn = String(sn);
        ack = String(ack);
        msg = String(msg);
        remember("serverResponse", { sn: sn, ack: ack, msg: msg });
        show(kv.tf("Service answer %1 (%2)", sn, ack));
        dispatch("onServerResponse", [sn, ack, msg]);
        return true;
    };

    connectBridge();
    window.addEventListener("hashchange", render);
    window.addEventListener("DOMContentLoaded", function () {
        var badge = document.getElementById("bridgeState");
        if (badge && !window.kvBridgeReady)
            badge.textContent = kv.t("standalone");
        var last = document.getElementById("lastEvent");
        if (last)
            last.textContent = kv.t("No notifications yet");
        started = true;
        render();
    });
})();
