// Record schedule: for each channel a week of hours in which it records; paint the grid
// with the pointer, save it for the channel or for every channel.
(function () {
    "use strict";

    kv.addTexts("zh_CN", {
        "Sunday": "星期日",
        "Monday": "星期一",
        "Tuesday": "星期二",
        "Wednesday": "星期三",
        "Thursday": "星期四",
        "Friday": "星期五",
        "Saturday": "星期六",
        "Select all": "全选",
        "Clear": "清除",
        "Apply to all channels": "应用到全部通道",
        "Recording": "录像",
        "No recording": "不录像",
        "Unsaved changes": "有未保存的更改",
        "Channel": "通道"
    });
    kv.addTexts("de", {
        "Sunday": "Sonntag",
        "Monday": "Montag",
        "Tuesday": "Dienstag",
        "Wednesday": "Mittwoch",
        "Thursday": "Donnerstag",
        "Friday": "Freitag",
        "Saturday": "Samstag",
        "Select all": "Alle auswählen",
        "Clear": "Leeren",
        "Apply to all channels": "Auf alle Kanäle anwenden",
        "Recording": "Aufnahme",
        "No recording": "Keine Aufnahme",
        "Unsaved changes": "Nicht gespeicherte Änderungen",
        "Channel": "Kanal"
    });

    var DAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];
    var ALL = 0xffffff;
    var state = null;

    function current() {
        return state.plans.filter(function (p) { return p.channelId === state.selected; })[0] || null;
    }

    function setHour(day, hour, on) {
        var mask = state.days[day];
        state.days[day] = on ? (mask | (1 << hour)) : (mask & ~(1 << hour));
        state.dirty = true;
    }

    function renderList() {
        var list = kv.el("ul", { className: "tree channels" });
        var lastDevice = null;
        state.plans.forEach(function (plan) {
            if (plan.deviceName !== lastDevice) {
                lastDevice = plan.deviceName;
                list.appendChild(kv.el("li", { className: "group", text: plan.deviceName }));
            }
            list.appendChild(kv.el("li", {
                className: plan.channelId === state.selected ? "selected" : "",
                text: plan.channelName,
                dataset: { channel: plan.channelId },
                on: { click: function () { select(plan.channelId); } }
            }));
        });
        kv.clear(state.side).appendChild(list);
    }

    function renderGrid() {
        var plan = current();
        kv.clear(state.main);
        if (!plan) {
            state.main.appendChild(kv.el("div", { className: "empty", text: kv.t("No data") }));
            return;
        }
        var head = kv.el("div", { className: "gridRow head" }, [kv.el("div", { className: "dayName" })]);
        for (var h = 0; h < 24; ++h)
            head.appendChild(kv.el("div", { className: "hour", text: String(h) }));
        var grid = kv.el("div", { className: "schedule" }, head);
        DAYS.forEach(function (name, day) {
            var row = kv.el("div", { className: "gridRow", dataset: { day: day } }, kv.el("div", { className: "dayName", text: kv.t(name) }));
            for (var hour = 0; hour < 24; ++hour) {
                var on = (state.days[day] & (1 << hour)) !== 0;
                row.appendChild(kv.el("div", { className: "cell" + (on ? " on" : ""), dataset: { day: day, hour: hour } }));
            }
            grid.appendChild(row);
        });
        // Painting: the first cell decides whether the stroke sets or clears hours.
        grid.addEventListener("pointerdown", function (event) {
            var cell = event.target.closest(".cell");
            if (!cell)
                return;
            event.preventDefault();
            state.paint = !cell.classList.contains("on");
            paint(cell);
        });
        grid.addEventListener("pointerover", function (event) {
            if (state.paint === null)
                return;
            var cell = event.target.closest(".cell");
            if (cell)
                paint(cell);
        });
        state.main.appendChild(kv.el("div", { className: "toolbar" }, [
            kv.el("strong", { text: plan.deviceName + " / " + plan.channelName }),
            kv.el("span", { className: "spacer" }),
            kv.el("span", { className: "legend" }, [kv.el("span", { className: "cell on sample" }), kv.t("Recording")]),
            kv.el("span", { className: "legend" }, [kv.el("span", { className: "cell sample" }), kv.t("No recording")])
        ]));
        state.main.appendChild(grid);
        state.status = kv.el("span", { className: "muted dirty", text: state.dirty ? kv.t("Unsaved changes") : "" });
        state.main.appendChild(kv.el("div", { className: "toolbar" }, [
            kv.el("button", { className: "btn allBtn", text: kv.t("Select all"), on: { click: function () { fill(ALL); } } }),
            kv.el("button", { className: "btn clearBtn", text: kv.t("Clear"), on: { click: function () { fill(0); } } }),
            state.status,
            kv.el("span", { className: "spacer" }),
            kv.el("button", { className: "btn copyBtn", text: kv.t("Apply to all channels"), on: { click: function () { save(true); } } }),
            kv.el("button", { className: "btn primary saveBtn", text: kv.t("Save"), on: { click: function () { save(false); } } })
        ]));
    }

    function paint(cell) {
        var day = Number(cell.dataset.day), hour = Number(cell.dataset.hour);
        setHour(day, hour, state.paint);
        cell.classList.toggle("on", state.paint);
        if (state.status)
            state.status.textContent = kv.t("Unsaved changes");
    }

    function fill(mask) {
        state.days = [mask, mask, mask, mask, mask, mask, mask];
        state.dirty = true;
        renderGrid();
    }

    function select(channelId) {
        state.selected = channelId;
        var plan = current();
        state.days = plan ? plan.days.slice() : [ALL, ALL, ALL, ALL, ALL, ALL, ALL];
        state.dirty = false;
        renderList();
        renderGrid();
    }

    function save(everyChannel) {
        var body = { days: state.days.slice() };
        if (everyChannel)
            body.channelIds = state.plans.map(function (p) { return p.channelId; });
        else
            body.channelId = state.selected;
        kv.api("POST", "/api/recordplan", body).then(function (answer) {
            if (!state)
                return;
            state.plans = answer.plans || state.plans;
            state.dirty = false;
            select(state.selected);
            kv.toast(kv.t("Saved"));
        }, function (error) {
            kv.toast(error.code === 4 ? kv.t("No permission") : kv.tf("Request failed: %1", error.message));
        });
    }

    function endPaint() {
        if (state)
            state.paint = null;
    }

    kv.registerView("/recordPlan", {
        title: "Record Schedule",
        mount: function (root) {
            state = { plans: [], selected: "", days: [], dirty: false, paint: null };
            state.side = kv.el("div", { className: "panel side" }, kv.el("div", { className: "empty", text: kv.t("Loading...") }));
            state.main = kv.el("div", { className: "panel main" });
            root.appendChild(kv.el("div", { className: "split" }, [state.side, state.main]));
            window.addEventListener("pointerup", endPaint);
            kv.api("GET", "/api/recordplan").then(function (answer) {
                if (!state)
                    return;
                state.plans = answer.plans || [];
                select(state.plans.length ? state.plans[0].channelId : "");
            }, function (error) {
                if (state)
                    kv.clear(state.side).appendChild(kv.el("div", { className: "empty", text: kv.tf("Request failed: %1", error.message) }));
            });
        },
        unmount: function () {
            window.removeEventListener("pointerup", endPaint);
            state = null;
        },
        onDataCache: function (key, value) {
            // Channel names follow renames.
            if (!state || key !== "vms.notify.channel.1")
                return;
            try {
                var change = JSON.parse(value);
                state.plans.forEach(function (p) {
                    if (p.channelId === change.guid && typeof change.displayName === "string")
                        p.channelName = change.displayName;
                });
                renderList();
                renderGrid();
            } catch (e) { /* not a rename */ }
        }
    });
})();
