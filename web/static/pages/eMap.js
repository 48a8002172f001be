// Electronic map: the devices placed on the site plan, in the colour of their status;
// drag a device from the list (or a marker) to place it, the service keeps the place.
(function () {
    "use strict";

    kv.addTexts("zh_CN", {
        "Devices": "设备",
        "On the map": "已在地图上",
        "Not placed": "未放置",
        "Drag a device onto the map to place it.": "将设备拖到地图上即可放置。",
        "Remove from map": "从地图移除",
        "Placed": "已放置",
        "Removed": "已移除",
        "Online": "在线",
        "Offline": "离线",
        "Alarm": "报警"
    });
    kv.addTexts("de", {
        "Devices": "Geräte",
        "On the map": "Auf der Karte",
        "Not placed": "Nicht platziert",
        "Drag a device onto the map to place it.": "Ein Gerät auf die Karte ziehen, um es zu platzieren.",
        "Remove from map": "Von der Karte entfernen",
        "Placed": "Platziert",
        "Removed": "Entfernt",
        "Online": "Online",
        "Offline": "Offline",
        "Alarm": "Alarm"
    });

    var ALARM_MS = 10000;
    var state = null;

    function devices() {
        var list = [];
        state.groups.forEach(function (group) {
            (group.devices || []).forEach(function (device) { list.push(device); });
        });
        return list;
    }
    function deviceOf(guid) {
        return devices().filter(function (d) { return d.guid === guid; })[0] || null;
    }
    function isOnline(device) {
        var known = state.statuses[device.guid] || {};
        return (device.channels || []).some(function (ch) {
            var key = String(ch.channelNo);
            return (Object.prototype.hasOwnProperty.call(known, key) ? known[key] : Number(ch.status)) === 1;
        });
    }
    function statusOf(device) {
        if (state.alarms[device.guid] && state.alarms[device.guid] > Date.now())
            return "alarm";
        return isOnline(device) ? "online" : "offline";
    }

    function save(guid, body) {
        body.deviceGuid = guid;
        return kv.api("POST", "/api/emap", body).then(function (answer) {
            if (!state)
                return;
            state.positions = positionsOf(answer.positions);
            render();
            kv.toast(kv.t(body.remove ? "Removed" : "Placed"));
        }, kv.failed);
    }
    function positionsOf(list) {
        var map = {};
        (list || []).forEach(function (p) { map[p.deviceGuid] = { x: Number(p.x), y: Number(p.y) }; });
        return map;
    }

    // Fractions of the map picture for a point on the screen.
    function fractionAt(clientX, clientY) {
        var box = state.map.getBoundingClientRect();
        if (box.width <= 0 || box.height <= 0)
            return null;
        var x = (clientX - box.left) / box.width;
        var y = (clientY - box.top) / box.height;
        if (x < 0 || x > 1 || y < 0 || y > 1)
            return null;
        return { x: Math.round(x * 10000) / 10000, y: Math.round(y * 10000) / 10000 };
    }

    function marker(device, pos) {
        var status = statusOf(device);
        var node = kv.el("div", {
            className: "marker " + status,
            title: device.name + " — " + kv.t(status === "alarm" ? "Alarm" : status === "online" ? "Online" : "Offline"),
            dataset: { guid: device.guid, status: status },
            style: { left: (pos.x * 100) + "%", top: (pos.y * 100) + "%" }
        }, [kv.el("span", { className: "pin" }), kv.el("span", { className: "label", text: device.name })]);
        // Markers move with the pointer and are stored where they are let go.
        node.addEventListener("pointerdown", function (event) {
            event.preventDefault();
            node.setPointerCapture(event.pointerId);
            node.classList.add("dragging");
            function move(e) {
                var f = fractionAt(e.clientX, e.clientY);
                if (f) {
                    node.style.left = (f.x * 100) + "%";
                    node.style.top = (f.y * 100) + "%";
                }
            }
            function up(e) {
                node.removeEventListener("pointermove", move);
                node.removeEventListener("pointerup", up);
                node.classList.remove("dragging");
                var f = fractionAt(e.clientX, e.clientY);
                if (f && (Math.abs(f.x - pos.x) > 0.002 || Math.abs(f.y - pos.y) > 0.002))
                    save(device.guid, { x: f.x, y: f.y });
            }
            node.addEventListener("pointermove", move);
            node.addEventListener("pointerup", up);
        });
        return node;
    }

    function listItem(device) {
        var placed = !!state.positions[device.guid];
        var status = statusOf(device);
        var item = kv.el("li", {
            className: "mapDevice",
            draggable: true,
            dataset: { guid: device.guid },
            on: {
                dragstart: function (event) {
                    event.dataTransfer.setData("text/plain", device.guid);
                    event.dataTransfer.effectAllowed = "move";
                }
            }
        }, [
            kv.el("span", { className: "dot " + status }),
            kv.el("span", { text: device.name }),
            placed ? kv.el("button", {
                className: "btn small removeBtn",
                text: "×",
                title: kv.t("Remove from map"),
                style: { float: "right" },
                on: { click: function () { save(device.guid, { remove: true }); } }
            }) : null
        ]);
        return item;
    }

    function render() {
        if (!state)
            return;
        var placed = kv.el("ul", { className: "tree placed" });
        var unplaced = kv.el("ul", { className: "tree unplaced" });
        devices().forEach(function (device) {
            (state.positions[device.guid] ? placed : unplaced).appendChild(listItem(device));
        });
        kv.clear(state.side);
        kv.append(state.side, [
            kv.el("div", { className: "muted", text: kv.t("On the map") }), placed,
            kv.el("div", { className: "muted", text: kv.t("Not placed") }), unplaced,
            kv.el("p", { className: "muted", text: kv.t("Drag a device onto the map to place it.") })
        ]);
        Array.prototype.slice.call(state.map.querySelectorAll(".marker")).forEach(function (m) { m.remove(); });
        Object.keys(state.positions).forEach(function (guid) {
            var device = deviceOf(guid);
            if (device)
                state.map.appendChild(marker(device, state.positions[guid]));
        });
    }

    function fit() {
        // The map keeps its proportions inside whatever room the view has.
        if (!state)
            return;
        // The holder's content box: its size less its padding (and any scroll bar).
        var style = window.getComputedStyle(state.holder);
        var ratio = state.ratio;
        var w = Math.max(0, state.holder.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight));
        var h = Math.max(0, state.holder.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom));
        if (w / ratio > h)
            w = h * ratio;
        state.map.style.width = Math.floor(w) + "px";
        state.map.style.height = Math.floor(w / ratio) + "px";
    }

    kv.registerView("/eMap", {
        title: "EMap",
        mount: function (root) {
            state = { groups: [], positions: {}, statuses: {}, alarms: {}, ratio: 1.5 };
            state.side = kv.el("div", { className: "panel side" }, kv.el("div", { className: "empty", text: kv.t("Loading...") }));
            state.picture = kv.el("img", { className: "mapPicture", alt: "", draggable: false });
            state.map = kv.el("div", { className: "map" }, state.picture);
            state.holder = kv.el("div", { className: "panel main mapHolder" }, state.map);
            state.map.addEventListener("dragover", function (event) { event.preventDefault(); });
            state.map.addEventListener("drop", function (event) {
                event.preventDefault();
                var guid = event.dataTransfer.getData("text/plain");
                var f = fractionAt(event.clientX, event.clientY);
                if (guid && f && deviceOf(guid))
                    save(guid, { x: f.x, y: f.y });
            });
            root.appendChild(kv.el("div", { className: "split" }, [state.side, state.holder]));
            // Sized in the next frame: sizing the map inside the observer's own callback
            // is reported by the browser as a loop error.
            state.resize = new ResizeObserver(function () {
                window.requestAnimationFrame(fit);
            });
            state.resize.observe(state.holder);
            state.timer = setInterval(function () {
                // Alarm colours fade after a while.
                var now = Date.now(), changed = false;
                Object.keys(state.alarms).forEach(function (guid) {
                    if (state.alarms[guid] <= now) {
                        delete state.alarms[guid];
                        changed = true;
                    }
                });
                if (changed)
                    render();
            }, 1000);
            Promise.all([kv.api("GET", "/api/devices"), kv.api("GET", "/api/emap")]).then(function (answers) {
                if (!state)
                    return;
                state.groups = answers[0].groups || [];
                var map = answers[1].map || {};
                state.ratio = map.width > 0 && map.height > 0 ? map.width / map.height : 1.5;
                state.picture.src = map.picture || "img/emap.svg";
                state.positions = positionsOf(answers[1].positions);
                fit();
                render();
            }, function (error) {
                if (state)
                    kv.clear(state.side).appendChild(kv.el("div", { className: "empty", text: kv.tf("Request failed: %1", error.message) }));
            });
        },
        unmount: function () {
            if (state) {
                clearInterval(state.timer);
                state.resize.disconnect();
            }
            state = null;
        },
        onDevStatus: function (list) {
            if (!state)
                return;
            list.forEach(function (device) {
                if (!device || !Array.isArray(device.info))
                    return;
                var channels = state.statuses[device.guid] || (state.statuses[device.guid] = {});
                device.info.forEach(function (ch) { channels[String(ch.channelId)] = Number(ch.status); });
            });
            render();
        },
        onDataCache: function (key, value) {
            if (!state)
                return;
            if (key === "vms.notify.alarm") {
                try {
                    var event = JSON.parse(value);
                    if (event && event.deviceGuid) {
                        state.alarms[event.deviceGuid] = Date.now() + ALARM_MS;
                        render();
                    }
                } catch (e) { /* not an event */ }
            } else if (key.indexOf("vms.notify.device.") === 0) {
                kv.api("GET", "/api/devices").then(function (answer) {
                    if (state) {
                        state.groups = answer.groups || [];
                        render();
                    }
                }, function () {});
            }
        }
    });
})();
