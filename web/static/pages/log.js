// System log: the service's log entries, newest first, with filters and pages.
(function () {
    "use strict";

    kv.addTexts("zh_CN", {
        "Time": "时间",
        "Type": "类型",
        "Description": "描述",
        "User": "用户",
        "Object": "对象",
        "All types": "全部类型",
        "Operation": "操作",
        "Alarm": "报警",
        "Exception": "异常",
        "From": "开始",
        "To": "结束",
        "Search": "搜索",
        "Reset": "重置",
        "Login": "登录",
        "Logout": "注销",
        "Lock screen": "锁屏",
        "Unlock screen": "解锁",
        "Switch user": "切换用户",
        "Exit client": "退出客户端",
        "Motion detection": "移动侦测",
        "Video loss": "视频丢失",
        "Code %1": "代码 %1",
        "Entries: %1": "共 %1 条"
    });
    kv.addTexts("de", {
        "Time": "Zeit",
        "Type": "Typ",
        "Description": "Beschreibung",
        "User": "Benutzer",
        "Object": "Objekt",
        "All types": "Alle Typen",
        "Operation": "Bedienung",
        "Alarm": "Alarm",
        "Exception": "Ausnahme",
        "From": "Von",
        "To": "Bis",
        "Search": "Suchen",
        "Reset": "Zurücksetzen",
        "Login": "Anmeldung",
        "Logout": "Abmeldung",
        "Lock screen": "Bildschirm sperren",
        "Unlock screen": "Bildschirm entsperren",
        "Switch user": "Benutzer wechseln",
        "Exit client": "Client beenden",
        "Motion detection": "Bewegungserkennung",
        "Video loss": "Videoverlust",
        "Code %1": "Code %1",
        "Entries: %1": "Einträge: %1"
    });

    var TYPES = { 0: "Operation", 1: "Alarm", 2: "Exception" };
    var OPERATIONS = { 1: "Login", 2: "Logout", 3: "Lock screen", 4: "Unlock screen", 5: "Switch user", 33: "Exit client" };
    var ALARMS = { 1: "Motion detection", 2: "Video loss" };
    var ROW_HEIGHT = 31;
    // A storm of alarms (each one a new entry) reads the log at most this often.
    var RELOAD_MS = 1000;
    var state = null;

    function describe(entry) {
        var table = Number(entry.type) === 1 ? ALARMS : OPERATIONS;
        var name = table[Number(entry.description)];
        return name ? kv.t(name) : kv.tf("Code %1", entry.description);
    }

    // Names of the log's objects (channels, devices, groups) by guid.
    function namesOf(groups) {
        var names = {};
        (groups || []).forEach(function (group) {
            names[group.guid] = group.name;
            (group.devices || []).forEach(function (device) {
                names[device.guid] = device.name;
                (device.channels || []).forEach(function (ch) { names[ch.guid] = ch.name; });
            });
        });
        return names;
    }

    function secondsOf(input) {
        if (!input.value)
            return null;
        var t = new Date(input.value).getTime();
        return isNaN(t) ? null : Math.floor(t / 1000);
    }

    function filtered() {
        var type = state.type.value;
        var user = state.user.value.trim().toLowerCase();
        var from = secondsOf(state.from), to = secondsOf(state.to);
        return state.logs.filter(function (entry) {
            if (type !== "" && String(entry.type) !== type)
                return false;
            if (user && String(entry.userName || "").toLowerCase().indexOf(user) < 0)
                return false;
            if (from !== null && Number(entry.time) < from)
                return false;
            if (to !== null && Number(entry.time) > to)
                return false;
            return true;
        });
    }

    // As many rows per page as the view has room for.
    function pageSize() {
        var room = state.tableBox.clientHeight;
        return Math.max(10, Math.floor((room - ROW_HEIGHT) / ROW_HEIGHT));
    }

    function renderTable() {
        if (!state)
            return;
        var rows = filtered();
        var size = pageSize();
        var pages = Math.max(1, Math.ceil(rows.length / size));
        state.page = Math.min(Math.max(0, state.page), pages - 1);
        var body = kv.el("tbody");
        rows.slice(state.page * size, (state.page + 1) * size).forEach(function (entry) {
            body.appendChild(kv.el("tr", { className: "logRow" }, [
                kv.el("td", { text: kv.formatTime(entry.time) }),
                kv.el("td", { text: kv.t(TYPES[Number(entry.type)] || String(entry.type)) }),
                kv.el("td", { text: describe(entry) }),
                kv.el("td", { text: entry.userName || "" }),
                kv.el("td", { text: state.names[entry.node] || entry.node || "" })
            ]));
        });
        var table = kv.el("table", { className: "grid logs" }, [
            kv.el("thead", null, kv.el("tr", null, ["Time", "Type", "Description", "User", "Object"].map(function (h) {
                return kv.el("th", { text: kv.t(h) });
            }))),
            body
        ]);
        kv.clear(state.tableBox).appendChild(rows.length ? table : kv.el("div", { className: "empty", text: kv.t("No data") }));
        kv.clear(state.pager);
        kv.append(state.pager, [
            kv.el("span", { className: "count", text: kv.tf("Entries: %1", rows.length) }),
            kv.el("button", { className: "btn small prevBtn", text: kv.t("Previous"), disabled: state.page === 0, on: { click: function () { state.page -= 1; renderTable(); } } }),
            kv.el("span", { className: "pageNo", text: kv.tf("Page %1 of %2", state.page + 1, pages) }),
            kv.el("button", { className: "btn small nextBtn", text: kv.t("Next"), disabled: state.page >= pages - 1, on: { click: function () { state.page += 1; renderTable(); } } })
        ]);
    }

    // The entries, and with names the objects' names too; one reading at a time.
    function read(names) {
        var current = state;
        current.loading = true;
        current.loadedAt = Date.now();
        return Promise.all([kv.api("GET", "/api/systemlog"),
            names ? kv.api("GET", "/api/devices").catch(function () { return {}; }) : null])
            .then(function (answers) {
                if (state !== current)
                    return;
                state.logs = (answers[0].logs || []).slice().reverse();
                if (names)
                    state.names = namesOf(answers[1].groups);
                renderTable();
            }, function (error) {
                if (state === current)
                    kv.clear(state.tableBox).appendChild(kv.el("div", { className: "empty", text: kv.tf("Request failed: %1", error.message) }));
            }).then(function () {
                current.loading = false;
                if (state === current && state.again) {
                    state.again = false;
                    readSoon();
                }
            });
    }

    function load() {
        return read(true);
    }

    // New entries: read once, at most every RELOAD_MS, however many arrive meanwhile.
    function readSoon() {
        if (state.loading) {
            state.again = true;
            return;
        }
        if (state.readTimer)
            return;
        state.readTimer = setTimeout(function () {
            if (!state)
                return;
            state.readTimer = 0;
            if (state.loading)
                state.again = true;
            else
                read(false);
        }, Math.max(0, state.loadedAt + RELOAD_MS - Date.now()));
    }

    kv.registerView("/log", {
        title: "System Log",
        mount: function (root) {
            state = { logs: [], names: {}, page: 0, loading: false, loadedAt: 0, again: false, readTimer: 0 };
            state.type = kv.el("select", { className: "typeFilter" }, [kv.el("option", { value: "", text: kv.t("All types") })].concat(
                Object.keys(TYPES).map(function (k) { return kv.el("option", { value: k, text: kv.t(TYPES[k]) }); })));
            state.from = kv.el("input", { type: "datetime-local", className: "fromFilter" });
            state.to = kv.el("input", { type: "datetime-local", className: "toFilter" });
            state.user = kv.el("input", { type: "search", className: "userFilter", placeholder: kv.t("User") });
            function search() {
                state.page = 0;
                renderTable();
            }
            [state.type, state.from, state.to].forEach(function (c) { c.addEventListener("change", search); });
            state.user.addEventListener("input", search);
            root.appendChild(kv.el("div", { className: "toolbar" }, [
                state.type,
                kv.el("label", { className: "field" }, [kv.t("From"), state.from]),
                kv.el("label", { className: "field" }, [kv.t("To"), state.to]),
                state.user,
                kv.el("button", {
                    className: "btn resetBtn", text: kv.t("Reset"), on: {
                        click: function () {
                            state.type.value = "";
                            state.from.value = "";
                            state.to.value = "";
                            state.user.value = "";
                            search();
                        }
                    }
                }),
                kv.el("span", { className: "spacer" }),
                kv.el("button", { className: "btn refreshBtn", text: kv.t("Refresh"), on: { click: load } })
            ]));
            state.tableBox = kv.el("div", { className: "panel grow" }, kv.el("div", { className: "empty", text: kv.t("Loading...") }));
            state.pager = kv.el("div", { className: "pager" });
            root.appendChild(state.tableBox);
            root.appendChild(state.pager);
            state.resize = new ResizeObserver(function () { renderTable(); });
            state.resize.observe(state.tableBox);
            load();
        },
        unmount: function () {
            if (state) {
                state.resize.disconnect();
                clearTimeout(state.readTimer);
            }
            state = null;
        },
        onDataCache: function (key) {
            // A new alarm is also a new log entry.
            if (state && key === "vms.notify.alarm")
                readSoon();
        }
    });
})();
