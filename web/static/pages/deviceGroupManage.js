// Device management: the device tree of the service with the channels' live status,
// renaming, and the device's own configuration page (through the client).
(function () {
    "use strict";

    kv.addTexts("zh_CN", {
        "All devices": "全部设备",
        "Name": "名称",
        "IP address": "IP 地址",
        "Type": "类型",
        "Channels": "通道",
        "Status": "状态",
        "Operation": "操作",
        "Online": "在线",
        "Offline": "离线",
        "Rename": "重命名",
        "Configure": "配置",
        "Recorder": "录像机",
        "Camera": "摄像机",
        "New name": "新名称",
        "The name must not be empty.": "名称不能为空。",
        "Renamed": "已重命名",
        "Search": "搜索",
        "%1 of %2 online": "%1/%2 在线",
        "Opening the configuration of %1": "正在打开 %1 的配置",
        "The configuration page opens inside the client only.": "配置页面只能在客户端中打开。"
    });
    kv.addTexts("de", {
        "All devices": "Alle Geräte",
        "Name": "Name",
        "IP address": "IP-Adresse",
        "Type": "Typ",
        "Channels": "Kanäle",
        "Status": "Status",
        "Operation": "Aktion",
        "Online": "Online",
        "Offline": "Offline",
        "Rename": "Umbenennen",
        "Configure": "Konfigurieren",
        "Recorder": "Rekorder",
        "Camera": "Kamera",
        "New name": "Neuer Name",
        "The name must not be empty.": "Der Name darf nicht leer sein.",
        "Renamed": "Umbenannt",
        "Search": "Suchen",
        "%1 of %2 online": "%1 von %2 online",
        "Opening the configuration of %1": "Die Konfiguration von %1 wird geöffnet",
        "The configuration page opens inside the client only.":
            "Die Konfigurationsseite öffnet sich nur im Client."
    });

    var state = null; // {root, groups, selectedGroup, expanded, filter, statuses}

    // Status of every channel: device guid -> {channelNo: status}.
    function applyStatusList(list) {
        list.forEach(function (device) {
            if (!device || typeof device.guid !== "string" || !Array.isArray(device.info))
                return;
            var channels = state.statuses[device.guid] || (state.statuses[device.guid] = {});
            device.info.forEach(function (ch) {
                channels[String(ch.channelId)] = Number(ch.status);
            });
        });
    }
    function channelStatus(device, channel) {
        var known = state.statuses[device.guid];
        if (known && Object.prototype.hasOwnProperty.call(known, String(channel.channelNo)))
            return known[String(channel.channelNo)];
        return Number(channel.status);
    }
    function onlineCount(device) {
        return (device.channels || []).filter(function (ch) { return channelStatus(device, ch) === 1; }).length;
    }

    function findNode(guid) {
        var found = null;
        state.groups.forEach(function (group) {
            if (group.guid === guid)
                found = group;
            (group.devices || []).forEach(function (device) {
                if (device.guid === guid)
                    found = device;
                (device.channels || []).forEach(function (ch) {
                    if (ch.guid === guid)
                        found = ch;
                });
            });
        });
        return found;
    }

    // The notification keys after which the service's device tree may differ (groups,
    // channel groups, devices and channels added, removed or changed): the same keys on
    // which the client's own device trees reload. Keys are compared exactly.
    var TREE_KEYS = [
        "vms.notify.group.0", "vms.notify.group.2",
        "vms.notify.channelgroup.0", "vms.notify.channelgroup.1", "vms.notify.channelgroup.2",
        "vms.notify.device.0", "vms.notify.device.1", "vms.notify.device.2",
        "vms.notify.channel.0", "vms.notify.channel.2"
    ];
    // Renames, applied in place when the node is on the page; otherwise the tree reloads.
    var RENAME_KEYS = ["vms.notify.group.1", "vms.notify.channel.1"];

    // One request at a time: a reload asked for while one runs is made once it ends, so a
    // burst of notifications costs two requests and the last answer is always the newest.
    function load() {
        if (!state)
            return;
        if (state.loading) {
            state.loadAgain = true;
            return;
        }
        state.loading = true;
        state.loadAgain = false;
        var mine = state;
        kv.api("GET", "/api/devices").then(function (answer) {
            if (state !== mine)
                return;
            state.groups = Array.isArray(answer && answer.groups) ? answer.groups : [];
            render();
        }, function (error) {
            if (state !== mine)
                return;
            kv.clear(state.main).appendChild(kv.el("div", { className: "empty", text: kv.tf("Request failed: %1", error.message) }));
        }).then(function () {
            if (state !== mine)
                return;
            state.loading = false;
            if (state.loadAgain)
                load();
        });
    }

    // A rename notification: true when it named a node on the page and was applied.
    function applyRename(value) {
        var change = null;
        try {
            change = JSON.parse(value);
        } catch (e) {
            return false;
        }
        if (!change || typeof change.guid !== "string" || typeof change.displayName !== "string")
            return false;
        var node = findNode(change.guid);
        if (!node)
            return false;
        node.name = change.displayName;
        render();
        return true;
    }

    function rename(node) {
        var input = kv.el("input", { type: "text", value: node.name, className: "renameInput", attrs: { maxlength: 64 } });
        kv.dialog({
            title: kv.t("Rename"),
            content: [kv.el("label", { className: "field" }, [kv.t("New name"), input])],
            onOk: function () {
                var name = input.value.trim();
                if (!name) {
                    kv.toast(kv.t("The name must not be empty."));
                    return false;
                }
                return kv.api("POST", "/api/devices/rename", { guid: node.guid, name: name }).then(function () {
                    node.name = name;
                    render();
                    kv.toast(kv.t("Renamed"));
                }, function (error) {
                    kv.failed(error);
                    return false;
                });
            }
        });
    }

    function configure(device) {
        kv.api("GET", "/api/devices/" + encodeURIComponent(device.guid) + "/access").then(function (access) {
            if (!kv.bridge()) {
                kv.toast(kv.t("The configuration page opens inside the client only."));
                return;
            }
            kv.host({
                action: "openDevConfig",
                ip: String(access.ip || ""),
                port: Number(access.port) || 0,
                devType: Number(access.devType) || 0,
                language: kv.lang,
                password: String(access.password || ""),
                userName: String(access.userName || ""),
                deviceName: String(access.deviceName || device.name),
                country: String(access.country || "")
            });
            kv.toast(kv.tf("Opening the configuration of %1", device.name));
        }, kv.failed);
    }

    function statusCell(online) {
        return kv.el("span", { className: "status " + (online ? "online" : "offline") }, [
            kv.el("span", { className: "dot " + (online ? "online" : "offline") }),
            kv.t(online ? "Online" : "Offline")
        ]);
    }

    function renderSide() {
        var list = kv.el("ul", { className: "tree groupList" });
        var entries = [{ guid: "", name: kv.t("All devices") }].concat(state.groups);
        entries.forEach(function (group) {
            var item = kv.el("li", {
                className: state.selectedGroup === group.guid ? "selected" : "",
                text: group.name,
                dataset: { guid: group.guid },
                on: { click: function () { state.selectedGroup = group.guid; render(); } }
            });
            if (group.guid)
                item.addEventListener("dblclick", function () { rename(group); });
            list.appendChild(item);
        });
        kv.clear(state.side).appendChild(list);
    }

    // The list draws only the rows in and near its view, between two spacer rows that keep
    // the scroll height of the whole list: a site of a thousand devices costs the same
    // few dozen rows as a small one, when it is first shown, scrolled, or redrawn for a
    // status change. Every row has the height of the first device row drawn.
    var ROWS_AROUND = 20; // rows drawn above and below the view
    var ROW_HEIGHT = 37;  // until a row has been measured

    function deviceRow(device) {
        var online = onlineCount(device);
        var total = (device.channels || []).length;
        var expanded = !!state.expanded[device.guid];
        return kv.el("tr", { className: "device" + (expanded ? " selected" : ""), dataset: { guid: device.guid } }, [
            kv.el("td", null, [
                kv.el("button", {
                    className: "btn small expand",
                    text: expanded ? "−" : "+",
                    on: { click: function () { state.expanded[device.guid] = !expanded; renderMain(); } }
                }),
                " ",
                kv.el("span", { className: "name", text: device.name })
            ]),
            kv.el("td", { text: device.ip || "" }),
            kv.el("td", { text: kv.t(Number(device.type) === 2 ? "Recorder" : "Camera") }),
            kv.el("td", { className: "online", text: kv.tf("%1 of %2 online", online, total) }),
            kv.el("td", null, statusCell(online > 0)),
            kv.el("td", null, [
                kv.el("button", { className: "btn small renameBtn", text: kv.t("Rename"), on: { click: function () { rename(device); } } }),
                " ",
                kv.el("button", { className: "btn small configBtn", text: kv.t("Configure"), on: { click: function () { configure(device); } } })
            ])
        ]);
    }

    function channelRow(device, ch) {
        var chOnline = channelStatus(device, ch) === 1;
        return kv.el("tr", { className: "channel", dataset: { guid: ch.guid, device: device.guid, no: ch.channelNo } }, [
            kv.el("td", { style: { paddingLeft: "36px" } }, kv.el("span", { className: "name", text: ch.name })),
            kv.el("td", { className: "muted", text: "CH" + ch.channelNo }),
            kv.el("td"),
            kv.el("td"),
            kv.el("td", null, statusCell(chOnline)),
            kv.el("td", null, kv.el("button", { className: "btn small renameBtn", text: kv.t("Rename"), on: { click: function () { rename(ch); } } }))
        ]);
    }

    // The rows of the list as they follow each other: the devices the group and the search
    // leave, each followed by its channels when expanded.
    function listRows() {
        var filter = state.filter.toLowerCase();
        var rows = [];
        state.groups.forEach(function (group) {
            if (state.selectedGroup && state.selectedGroup !== group.guid)
                return;
            (group.devices || []).forEach(function (device) {
                if (filter && device.name.toLowerCase().indexOf(filter) < 0 && String(device.ip || "").indexOf(filter) < 0)
                    return;
                rows.push({ device: device });
                if (state.expanded[device.guid])
                    (device.channels || []).forEach(function (ch) { rows.push({ device: device, channel: ch }); });
            });
        });
        return rows;
    }

    function spacer() {
        return kv.el("tr", { className: "spacer", attrs: { "aria-hidden": "true" } },
            kv.el("td", { attrs: { colspan: 6 }, style: { height: "0px", padding: "0", border: "0" } }));
    }

    function drawRow(list, index) {
        var row = list.rows[index];
        var tr = row.channel ? channelRow(row.device, row.channel) : deviceRow(row.device);
        tr.style.height = ROW_HEIGHT + "px";
        return tr;
    }

    // Draws the rows from the one at the top of the view, ROWS_AROUND more on each side.
    // A scroll keeps the rows still in range and draws only those that come into it;
    // force draws every row again (the rows or their texts changed).
    function renderWindow(force) {
        var list = state.list;
        if (!list)
            return;
        var main = state.main;
        var top = Math.max(0, main.scrollTop - list.bodyTop);
        var first = Math.max(0, Math.floor(top / ROW_HEIGHT) - ROWS_AROUND);
        var last = Math.min(list.rows.length, Math.ceil((top + main.clientHeight) / ROW_HEIGHT) + ROWS_AROUND);
        first = Math.min(first, last);
        if (!force && first === list.first && last === list.last)
            return;
        var body = list.body;
        if (force || last <= list.first || first >= list.last) {
            kv.clear(body);
            list.top = body.appendChild(spacer());
            for (var i = first; i < last; ++i)
                body.appendChild(drawRow(list, i));
            list.bottom = body.appendChild(spacer());
        } else {
            var k;
            for (k = list.first; k < first; ++k)
                body.removeChild(list.top.nextSibling);
            for (k = last; k < list.last; ++k)
                body.removeChild(list.bottom.previousSibling);
            var anchor = list.top.nextSibling;
            for (k = first; k < Math.min(list.first, last); ++k)
                body.insertBefore(drawRow(list, k), anchor);
            for (k = Math.max(list.last, first); k < last; ++k)
                body.insertBefore(drawRow(list, k), list.bottom);
        }
        list.first = first;
        list.last = last;
        list.top.firstChild.style.height = first * ROW_HEIGHT + "px";
        list.bottom.firstChild.style.height = (list.rows.length - last) * ROW_HEIGHT + "px";
    }

    function onListScroll() {
        if (!state || !state.list || state.list.frame)
            return;
        var mine = state;
        state.list.frame = requestAnimationFrame(function () {
            if (state !== mine || !state.list)
                return;
            state.list.frame = 0;
            renderWindow(false);
        });
    }

    function renderMain() {
        var rows = listRows();
        if (!rows.length) {
            state.list = null;
            kv.clear(state.main).appendChild(kv.el("div", { className: "empty", text: kv.t("No data") }));
            return;
        }
        // The same table stays while the page lives, so the scroll position does too.
        var list = state.list;
        if (!list || !list.table.isConnected) {
            var body = kv.el("tbody");
            var table = kv.el("table", { className: "grid devices" }, [
                kv.el("thead", null, kv.el("tr", null, ["Name", "IP address", "Type", "Channels", "Status", "Operation"].map(function (h) {
                    return kv.el("th", { text: kv.t(h) });
                }))),
                body
            ]);
            kv.clear(state.main).appendChild(table);
            list = state.list = { table: table, body: body, rows: [], first: -1, last: -1, frame: 0, bodyTop: 0 };
        }
        list.rows = rows;
        list.bodyTop = list.body.getBoundingClientRect().top - state.main.getBoundingClientRect().top + state.main.scrollTop;
        renderWindow(true);
        // The first device row drawn gives the height of every row.
        var measured = list.body.querySelector("tr.device");
        if (measured && !state.rowMeasured) {
            state.rowMeasured = true;
            measured.style.height = "";
            var height = Math.ceil(measured.getBoundingClientRect().height);
            if (height > 0 && height !== ROW_HEIGHT) {
                ROW_HEIGHT = height;
                renderWindow(true);
            } else {
                measured.style.height = ROW_HEIGHT + "px";
            }
        }
    }

    function render() {
        if (!state)
            return;
        renderSide();
        renderMain();
    }

    kv.registerView("/deviceGroupManage", {
        title: "Device Manage",
        mount: function (root) {
            state = { root: root, groups: [], selectedGroup: "", expanded: {}, filter: "", statuses: {}, loading: false, loadAgain: false, list: null, rowMeasured: false };
            var search = kv.el("input", {
                type: "search",
                className: "search",
                placeholder: kv.t("Search"),
                on: { input: function () { state.filter = search.value.trim(); renderMain(); } }
            });
            root.appendChild(kv.el("div", { className: "toolbar" }, [
                search,
                kv.el("span", { className: "spacer" }),
                kv.el("button", { className: "btn refreshBtn", text: kv.t("Refresh"), on: { click: load } })
            ]));
            state.side = kv.el("div", { className: "panel side" });
            state.main = kv.el("div", { className: "panel main" }, kv.el("div", { className: "empty", text: kv.t("Loading...") }));
            state.main.addEventListener("scroll", onListScroll, { passive: true });
            // A view that grows (a larger window, a tab shown again) needs more rows.
            if (window.ResizeObserver) {
                state.resize = new ResizeObserver(onListScroll);
                state.resize.observe(state.main);
            }
            root.appendChild(kv.el("div", { className: "split" }, [state.side, state.main]));
            // The client knows the live status of every channel; ask it once, then follow
            // its notifications.
            kv.call("GetDevStatus").then(function (text) {
                try {
                    var list = JSON.parse(text);
                    if (state && Array.isArray(list)) {
                        applyStatusList(list);
                        render();
                    }
                } catch (e) { /* no status yet */ }
            }, function () {});
            load();
        },
        unmount: function () {
            if (state && state.draw)
                state.draw.cancel();
            if (state && state.resize)
                state.resize.disconnect();
            state = null;
        },
        onDevStatus: function (list) {
            if (!state)
                return;
            applyStatusList(list);
            // A burst of status maps is drawn once.
            if (!state.draw)
                state.draw = kv.perFrame(function () {
                    if (state)
                        render();
                });
            state.draw();
        },
        onDataCache: function (key, value) {
            if (!state || typeof key !== "string")
                return;
            if (RENAME_KEYS.indexOf(key) >= 0) {
                if (!applyRename(value))
                    load();
            } else if (TREE_KEYS.indexOf(key) >= 0) {
                load();
            }
        }
    });
})();
