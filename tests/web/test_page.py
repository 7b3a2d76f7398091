#!/usr/bin/env python3
"""The browser build on a phone's screen, in headless Chromium on the software rasteriser.

    test_page.py CASE --site build/web --out DIR

CASE is one of: journey (390x844 at 3x: title, name, map, track, a race driven by touch, a
hidden tab, the race's end and reward, a reload that keeps them), landscape (844x390: a race
driven by touch), saves (a second tab, a damaged saved database), offline (installable, and
starts with the server gone). Screenshots go to DIR.
"""
import argparse
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webpage  # noqa: E402

def check_picture(picture, what, boxes, css_width):
    """Not blank, and each named control (CSS box) drawn where the game says it is: the points
    just inside its corners show one plate, unlike the points just outside them."""
    colours, brightness = picture.region_stats(0, 0, picture.width, picture.height, step=16)
    assert colours >= 12 and 10 < brightness < 245, f"{what}: the picture looks blank ({colours} colours, brightness {brightness:.0f})"
    scale = picture.width / css_width
    at = lambda x, y: picture.pixel(min(picture.width - 1, max(0, int(x * scale))), min(picture.height - 1, max(0, int(y * scale))))
    distance = lambda a, b: sum(abs(p - q) for p, q in zip(a, b))
    for name, (x, y, w, h) in boxes.items():
        corners = ((0.2, 0.25), (0.8, 0.25), (0.2, 0.75), (0.8, 0.75))
        inside = [at(x + w * fx, y + h * fy) for fx, fy in corners]
        outside = [at(x + w * (fx * 1.6 - 0.3), y + h * (fy * 2.0 - 0.5)) for fx, fy in corners]
        plate = tuple(sum(c[i] for c in inside) / 4 for i in range(3))
        assert max(distance(c, plate) for c in inside) < 60, f"{what}: no plate drawn at {name}'s box {x:.0f},{y:.0f} {w:.0f}x{h:.0f}: {inside}"
        assert sum(distance(c, plate) for c in outside) / 4 > 40, f"{what}: {name}'s plate does not stand out at {x:.0f},{y:.0f}: {inside} vs {outside}"


def held_box(page, name):
    text = page.evaluate(f"Module.ccall('ds_web_where', 'string', ['string'], [{json.dumps(name)}])")
    assert text, f"{name} is not shown"
    return tuple(float(v) for v in text.split())


def pref(page, key):
    return page.evaluate(f"Module.ccall('ds_web_pref', 'string', ['string'], [{json.dumps(key)}])")


def enter_name(page, name):
    """From the title page through the name page, by touch and the phone's keyboard."""
    page.tap_button("TapToStart")
    # Which touch events gave the text entry the focus while they were handled: a window listener
    # in the capture phase runs before the canvas's handler, one in the bubble phase after it.
    page.evaluate("""(function() {
        window.dsEntryFocus = [];
        if (window.dsEntryWatch) return;
        window.dsEntryWatch = true;
        var focused = function() { return document.activeElement && document.activeElement.id === 'text-entry'; };
        var before = false;
        ['touchstart', 'touchend'].forEach(function(type) {
            window.addEventListener(type, function() { before = focused(); }, true);
            window.addEventListener(type, function() { if (!before && focused()) window.dsEntryFocus.push(type); }, false);
        });
    })()""")
    page.tap_button("inputField", pressed=False)
    # What the phone's keyboard types goes into the page's text entry, which the game reads.
    page.wait("document.activeElement && document.activeElement.id === 'text-entry'", 10, "the text entry's focus")
    # A phone raises its keyboard only for a focus given inside the touch's own handler, not in
    # a later animation frame: the release of the finger on the field gives it.
    focused = page.evaluate("window.dsEntryFocus")
    assert focused == ["touchend"], f"the text entry took the focus outside the touch's handler: {focused}"
    page.call("Input.insertText", text=name)
    page.wait(f"Module.ccall('ds_web_probe', 'string', ['string'], ['InputField.text']) === {json.dumps(name)}", 10,
              "the typed name")
    page.tap_button("ButtonSaveName")
    assert page.wait(f"Module.ccall('ds_web_pref', 'string', ['string'], ['USER_NAME']) === {json.dumps(name)}", 10)


def unlocked_levels(page):
    """The forest's levels recorded as done (value 3), as the finish line writes them."""
    return {f"0LEVEL{level}" for level in range(6) if pref(page, f"0LEVEL{level}") == "3"}


def to_the_race(page, name="Pocket Racer"):
    """Title page, name page, map and track selection, the race's pop-ups: all by touch."""
    enter_name(page, name)
    for step in ("raceButton", "Map0", "themeNextButton", "Track0", "playButton"):
        page.tap_button(step)
    page.wait_scene("Forest_Map 1", 120)
    page.tap_button("Button_OkClicked")
    page.tap_button("CloseButton")
    page.wait("Module.ccall('ds_web_probe', 'string', ['string'], ['GameManager.isStartGame']) === 'true'", 120,
              "the race's start")


def drive_by_touch(page):
    """Gas with one finger, steer with another, at once; the car must gain speed."""
    gas, right = held_box(page, "ThrottleButton"), held_box(page, "Right")
    centre = lambda box: (box[0] + box[2] / 2, box[1] + box[3] / 2)
    start = page.state()["speedKmh"]
    page.touch("touchStart", [(0, centre(gas))])
    page.touch("touchStart", [(0, centre(gas)), (1, centre(right))])
    try:
        page.wait(f"JSON.parse(UTF8ToString(Module._ds_web_state())).speedKmh > {start} + 8", 90,
                  "the car to speed up under the touch controls")
    finally:
        page.touch("touchEnd", [])
    return gas, right


def hit(page, x, y):
    """The path of what a touch at CSS point x, y lands on ("-" for nothing)."""
    return page.evaluate(f"Module.ccall('ds_web_command', 'string', ['string'], ['hit {x:.0f} {y:.0f}'])")


def close_the_house_ad(page, width=390, height=844):
    """The finish puts the house ad's card over the results: as a player does, wait for its close
    control to work and tap it, until the card is gone."""
    page.wait(f"Module.ccall('ds_web_command', 'string', ['string'], ['hit {width // 2} {height // 2}']).startsWith('AdHouseCard/')",
              30, "the house ad's card over the results")
    x, y, w, h = page.wait_button("CloseButton")
    assert hit(page, x + w / 2, y + h / 2) == "AdHouseCard/CloseButton", hit(page, x + w / 2, y + h / 2)
    deadline = time.time() + 30
    while hit(page, width / 2, height / 2).startswith("AdHouseCard/"):
        assert time.time() < deadline, "the house ad's card did not close"
        page.tap(x + w / 2, y + h / 2)
        time.sleep(0.5)
    time.sleep(0.5)


def journey(site, out):
    browser = webpage.Browser()
    try:
        page = browser.first_page()
        page.phone(390, 844, 3)
        page.open(site.url)
        first = page.wait_first_frame(120)
        print(f"first frame {first:.0f} ms after the page started loading")
        state = page.state()
        # The ratio is capped at 2: the drawing buffer is the CSS size times two, not three.
        assert (state["width"], state["height"]) == (780, 1688), state
        assert abs(state["density"] - 2.0) < 1e-6, state
        page.wait_button("TapToStart")
        time.sleep(0.5)
        page.poll_ui()
        menu = page.screenshot(os.path.join(out, "web-menu-390x844.png"))
        check_picture(menu, "menu", {"TapToStart": page.buttons["TapToStart"]}, 390)

        to_the_race(page)
        gas, right = drive_by_touch(page)
        time.sleep(0.3)
        race = page.screenshot(os.path.join(out, "web-race-390x844.png"))
        check_picture(race, "race", {"ThrottleButton": gas, "Right": right}, 390)
        # Every shader (the motion blur's included) compiled for WebGL 2.
        broken = [line for line in page.console if "does not compile" in line or "does not link" in line]
        assert not broken, broken

        # A hidden tab pauses the race; shown again, it goes on.
        clock = "Number(Module.ccall('ds_web_probe', 'string', ['string'], ['GameManager.bestTime']))"
        page.evaluate("Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
                      "Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
                      "document.dispatchEvent(new Event('visibilitychange'))")
        assert page.state()["paused"] is True
        before = page.evaluate(clock)
        time.sleep(1.5)
        assert page.evaluate(clock) == before, "the race ran on in a hidden tab"
        page.evaluate("Object.defineProperty(document, 'visibilityState', {value: 'visible', configurable: true});"
                      "Object.defineProperty(document, 'hidden', {value: false, configurable: true});"
                      "document.dispatchEvent(new Event('visibilitychange'))")
        assert page.state()["paused"] is False
        page.wait(f"{clock} > {before}", 30, "the race to go on once shown")

        # The rest of the race: the autopilot at eight frames a frame, to the end and its reward.
        coins_before = int(pref(page, "TotalCoins") or 0)
        unlocked_before = unlocked_levels(page)
        synced_before = page.state()["synced"]
        page.command("autopilot on")
        page.command("speed 8")
        probe = "Module.ccall('ds_web_probe', 'string', ['string'], ['GameManager.{}'])"
        page.wait(f"{probe.format('showLevelCompleteGO')} === 'active' || {probe.format('showLevelFailedGO')} === 'active'",
                  400, "the race's end")
        page.command("speed 1")
        assert page.probe("GameManager.showLevelCompleteGO") == "active", "the autopilot's race was lost"
        page.wait(f"Number(Module.ccall('ds_web_pref', 'string', ['string'], ['TotalCoins'])) > {coins_before}", 30,
                  "the race's reward in coins")
        close_the_house_ad(page)
        page.poll_ui()
        reward = page.screenshot(os.path.join(out, "web-reward-390x844.png"))
        # The results are what shows: their buttons drawn where the game says, nothing over them.
        shown = {name: box for name, box in page.buttons.items() if name in ("RestartButton", "HomeButton", "NextButton")}
        assert shown, f"no button of the results is shown: {sorted(page.buttons)}"
        check_picture(reward, "reward", shown, 390)
        coins = int(pref(page, "TotalCoins"))
        unlocked = unlocked_levels(page)
        assert unlocked > unlocked_before, (unlocked_before, unlocked)
        print(f"reward: {coins - coins_before} coins; levels done {sorted(unlocked)}")

        # What was committed reached IndexedDB at once, not only when the page goes: then a
        # reload keeps the coins and the unlock.
        page.wait(f"JSON.parse(UTF8ToString(Module._ds_web_state())).synced > {synced_before}", 30,
                  "the reward's copy to IndexedDB")
        page.wait("!Module.dsSave.busy && !Module.dsSave.again", 30)
        page.call("Page.reload")
        page.wait_first_frame(120)
        assert int(pref(page, "TotalCoins") or 0) == coins, (pref(page, "TotalCoins"), coins)
        assert unlocked_levels(page) == unlocked, (unlocked_levels(page), unlocked)
        assert pref(page, "USER_NAME") == "Pocket Racer"
    finally:
        browser.close()


def landscape(site, out):
    browser = webpage.Browser()
    try:
        page = browser.first_page()
        page.phone(844, 390, 3)
        page.open(site.url)
        page.wait_first_frame(120)
        assert (page.state()["width"], page.state()["height"]) == (1688, 780), page.state()
        to_the_race(page, "Wide Screen")
        gas, right = drive_by_touch(page)
        time.sleep(0.3)
        race = page.screenshot(os.path.join(out, "web-race-844x390.png"))
        check_picture(race, "landscape race", {"ThrottleButton": gas, "Right": right}, 844)
        # The throttle on the right, the steering on the left, both in the lower half.
        assert gas[0] > 844 / 2 and right[0] < 844 / 2 and gas[1] > 390 / 2 and right[1] > 390 / 2, (gas, right)
    finally:
        browser.close()


def saves(site, out):
    browser = webpage.Browser()
    try:
        page = browser.first_page()
        page.phone()
        page.open(site.url)
        page.wait_first_frame(120)
        page.wait("JSON.parse(UTF8ToString(Module._ds_web_state())).synced >= 1 && !Module.dsSave.busy", 30)
        assert page.state()["saving"] is True

        # A second tab on the same game says so and saves nothing; the first keeps saving.
        second = browser.new_page()
        second.phone()
        second.open(site.url)
        second.wait_first_frame(120)
        assert second.state()["saving"] is False
        notice = second.wait("document.getElementById('notice').textContent", 10, "the second tab's notice")
        assert "another tab" in notice, notice
        assert second.evaluate("FS.analyzePath('/save/prefs.sqlite').exists") is False
        assert page.state()["saving"] is True
        browser.close_page(second)

        # Damage the saved database as a broken disk would, and keep it in IndexedDB.
        page.evaluate("FS.writeFile('/save/prefs.sqlite', new Uint8Array(4096).fill(0x5a)); Module.dsSyncSave();")
        page.wait("!Module.dsSave.busy", 30)
        page.call("Page.reload")
        page.wait_first_frame(120)
        files = page.evaluate("FS.readdir('/save')")
        assert any(f.startswith("prefs.sqlite.damaged-") for f in files), files
        assert "prefs.sqlite" in files, files
        notice = page.wait("document.getElementById('notice').textContent", 10, "the damage notice")
        assert "damaged" in notice, notice
        # The fresh store saves: a name written now survives a reload, the moved file stays.
        synced = page.state()["synced"]
        enter_name(page, "Fresh Start")
        page.wait(f"JSON.parse(UTF8ToString(Module._ds_web_state())).synced > {synced} && !Module.dsSave.busy", 30,
                  "the name's copy to IndexedDB")
        page.call("Page.reload")
        page.wait_first_frame(120)
        assert pref(page, "USER_NAME") == "Fresh Start"
        assert any(f.startswith("prefs.sqlite.damaged-") for f in page.evaluate("FS.readdir('/save')"))
    finally:
        browser.close()


def offline(site, out):
    browser = webpage.Browser()
    try:
        page = browser.first_page()
        page.phone()
        page.open(site.url)
        page.wait_first_frame(120)
        # Installable: the manifest reads, and the browser names no reason against adding it.
        manifest = page.call("Page.getAppManifest")
        assert not manifest.get("errors"), manifest.get("errors")
        errors = page.call("Page.getInstallabilityErrors").get("installabilityErrors", [])
        assert not errors, errors
        page.wait("navigator.serviceWorker.controller !== null", 60, "the service worker to take the page")
        # With the server gone, the game still starts.
        site.close()
        page.call("Page.reload")
        first = page.wait_first_frame(120)
        print(f"offline first frame {first:.0f} ms")
        page.wait_button("TapToStart", 60)
    finally:
        browser.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["journey", "landscape", "saves", "offline"])
    parser.add_argument("--site", required=True)
    parser.add_argument("--out", default=".")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.site, "dunestrike.wasm")):
        print(f"{args.site} has no browser build: run scripts/web build", file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    site = webpage.Site(args.site)
    try:
        {"journey": journey, "landscape": landscape, "saves": saves, "offline": offline}[args.case](site, args.out)
    finally:
        site.close()
    print(f"web {args.case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
