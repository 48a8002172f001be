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

    function deviceRows(device, body) {
        var online = onlineCount(device);
        var total = (device.channels || []).length;
        var expanded = !!state.expanded[device.guid];
        var row = kv.el("tr", { className: "device" + (expanded ? " selected" : ""), dataset: { guid: device.guid } }, [
            kv.el("td", null, [
                kv.el("button", {
                    className: "btn small expand",
                    text: expanded ? "−" : "+",
                    on: { click: function () { state.expanded[device.guid] = !expanded; render(); } }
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
        body.appendChild(row);
        if (!expanded)
            return;
        (device.channels || []).forEach(function (ch) {
            var chOnline = channelStatus(device, ch) === 1;
            body.appendChild(kv.el("tr", { className: "channel", dataset: { guid: ch.guid, device: device.guid, no: ch.channelNo } }, [
                kv.el("td", { style: { paddingLeft: "36px" } }, kv.el("span", { className: "name", text: ch.name })),
                kv.el("td", { className: "muted", text: "CH" + ch.channelNo }),
                kv.el("td"),
                kv.el("td"),
                kv.el("td", null, statusCell(chOnline)),
                kv.el("td", null, kv.el("button", { className: "btn small renameBtn", text: kv.t("Rename"), on: { click: function () { rename(ch); } } }))
            ]));
        });
    }

    function renderMain() {
        var filter = state.filter.toLowerCase();
        var body = kv.el("tbody");
        state.groups.forEach(function (group) {
            if (state.selectedGroup && state.selectedGroup !== group.guid)
                return;
            (group.devices || []).forEach(function (device) {
                if (filter && device.name.toLowerCase().indexOf(filter) < 0 && String(device.ip || "").indexOf(filter) < 0)
                    return;
                deviceRows(device, body);
            });
        });
        var table = kv.el("table", { className: "grid devices" }, [
            kv.el("thead", null, kv.el("tr", null, ["Name", "IP address", "Type", "Channels", "Status", "Operation"].map(function (h) {
                return kv.el("th", { text: kv.t(h) });
            }))),
            body
        ]);
        kv.clear(state.main).appendChild(body.firstChild ? table : kv.el("div", { className: "empty", text: kv.t("No data") }));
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
            state = { root: root, groups: [], selectedGroup: "", expanded: {}, filter: "", statuses: {}, loading: false, loadAgain: false };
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
