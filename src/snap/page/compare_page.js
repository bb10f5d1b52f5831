// The comparison page's behaviour: the frame shown (slider marked where frames differ, play button,
// #frame=F), the solid chosen (#solid=K, here's numbering), both pictures with the chosen solid's
// rectangle on each, an overlay that shows the differing pixels, fades or blinks from here to there,
// both scenes' solids in the 3-D view (there's as wire ghosts) and the chosen solid's two chains side
// by side with their first differing call marked. Everything comes from the figures embedded in the
// page and the pictures of its finding sections; it loads nothing.
"use strict";
(function () {
  const data = JSON.parse(document.getElementById("comparison").textContent);
  const frames = data.frames;
  const svgNamespace = "http://www.w3.org/2000/svg";
  const solidFields = new Set(["kind", "depth", "colour", "lit", "model", "centre", "bounds", "screen", "chain"]);
  let shown = 0;   // Index into frames.
  let chosen = 0;  // Here's solid number, 0 for none.
  let overlayMode = "diff";
  let blinkTimer = null;
  let blinkThere = false;
  let playTimer = null;

  // The pictures the page holds, by frame: those of each finding's first frame, in its section.
  const pictures = new Map();
  for (const section of document.querySelectorAll("#frames-static section.finding")) {
    const sides = {};
    for (const shownPicture of section.querySelectorAll("[data-side]")) sides[shownPicture.dataset.side] = shownPicture.src;
    if (sides.here && sides.there) pictures.set(Number(section.dataset.frame), sides);
  }

  function element(name, text, className) {
    const made = document.createElement(name);
    if (text !== undefined) made.textContent = text;
    if (className) made.className = className;
    return made;
  }
  function empty(node) { while (node.firstChild) node.removeChild(node.firstChild); }

  // Numbers as the text report writes a call's arguments: as short as they are exact to 4 decimals.
  const nonFinite = { NaN: "nan", Infinity: "inf", "-Infinity": "-inf" };
  function numberText(value) {
    if (typeof value !== "number") return Object.prototype.hasOwnProperty.call(nonFinite, value) ? nonFinite[value] : "not finite";
    if (!Number.isFinite(value)) return Number.isNaN(value) ? "nan" : value > 0 ? "inf" : "-inf";
    if (Number.isInteger(value)) return Math.abs(value) < 1e21 ? String(value) : BigInt(value).toString();
    const short = String(Number(value.toFixed(4)));
    return short === "-0" ? "0" : short;
  }
  function sizeText(solid) {
    for (const name of Object.keys(solid)) {
      if (solidFields.has(name)) continue;
      let shownName = name;
      if (name === "size") shownName = solid.kind.includes("cube") ? "edge" : solid.kind.includes("sphere") ? "radius" : "size";
      return shownName + " " + numberText(solid[name]);
    }
    return "";
  }
  function solidName(solid) {
    const size = sizeText(solid);
    return solid.kind + (size ? ", " + size : "");
  }

  // The solid there that here's solid `number` is compared with: the frame's finding names it when
  // solids were matched as a set; otherwise the one of the same number.
  function thereSolid(frame, number) {
    if (number > 0 && frame.solid === number && frame.there_solid > 0) return frame.there_solid;
    return number;
  }

  // Two chain entries agree as the comparison has it: the same call, each argument within the tolerance.
  function sameStep(a, b) {
    if (a.call !== b.call) return false;
    const left = a.args || [], right = b.args || [];
    if (left.length !== right.length) return false;
    return left.every(function (value, i) {
      const other = right[i];
      if (typeof value !== "number" || typeof other !== "number") return value === other;
      return Math.abs(value - other) <= data.tolerance;
    });
  }
  function firstDifference(here, there) {
    const longest = Math.max(here.length, there.length);
    for (let i = 0; i < longest; ++i) {
      if (i >= here.length || i >= there.length || !sameStep(here[i], there[i])) return i;
    }
    return -1;
  }
  function callText(entry) { return entry.call + "(" + (entry.args || []).map(numberText).join(", ") + ")"; }
  function chainTable(chain, differs) {
    const table = element("table", undefined, "chain");
    chain.forEach(function (entry, i) {
      const line = element("tr", undefined, i === differs ? "differs" : undefined);
      line.appendChild(element("td", callText(entry)));
      line.appendChild(element("td", entry.source || "", "source"));
      table.appendChild(line);
    });
    return table;
  }

  function rectangleLayer(solid) {
    const layer = document.createElementNS(svgNamespace, "svg");
    layer.setAttribute("width", "800");
    layer.setAttribute("height", "600");
    layer.setAttribute("viewBox", "0 0 800 600");
    if (solid && Array.isArray(solid.screen)) {
      const [left, top, right, bottom] = solid.screen;
      const group = document.createElementNS(svgNamespace, "g");
      group.setAttribute("class", "solid");
      const rect = document.createElementNS(svgNamespace, "rect");
      rect.setAttribute("x", left + 0.5);
      rect.setAttribute("y", top + 0.5);
      rect.setAttribute("width", right - left - 1);
      rect.setAttribute("height", bottom - top - 1);
      group.appendChild(rect);
      layer.appendChild(group);
    }
    return layer;
  }
  function picture(src, alt) {
    const made = document.createElement("img");
    made.src = src;
    made.alt = alt;
    made.width = 800;
    made.height = 600;
    return made;
  }

  function renderPictures(frame) {
    const held = pictures.get(frame.frame);
    const view = document.getElementById("pictures-view");
    const note = document.getElementById("no-pictures");
    view.hidden = !data.pictures_compared;
    note.hidden = !!held;
    note.textContent = !data.pictures_compared
      ? "Saved figures have no pictures: both scenes' solids are drawn from their figures in the 3-D view."
      : "The page holds the pictures of each finding's first frame only; frame " + frame.frame +
        " is shown by its figures: the rectangles below, the 3-D view and the chains.";
    const hereSolid = chosen > 0 ? frame.here.solids[chosen - 1] : undefined;
    const otherSolid = chosen > 0 ? frame.there.solids[thereSolid(frame, chosen) - 1] : undefined;
    const boxes = [["here-box", held && held.here, hereSolid, "here"], ["there-box", held && held.there, otherSolid, "there"]];
    for (const [id, src, solid, side] of boxes) {
      const box = document.getElementById(id);
      empty(box);
      if (src) box.appendChild(picture(src, "Frame " + frame.frame + " " + side));
      box.appendChild(rectangleLayer(solid));
    }
    renderOverlay(frame);
  }

  function renderOverlay(frame) {
    const held = pictures.get(frame.frame);
    const box = document.getElementById("overlay-box");
    const figure = document.getElementById("overlay-figure");
    figure.hidden = !held;
    empty(box);
    if (!held) return;
    const caption = document.getElementById("overlay-caption");
    if (overlayMode === "diff") {
      box.appendChild(picture(held.diff, "Frame " + frame.frame + ", its differing pixels marked"));
      caption.textContent = "Differing pixels: magenta only here, azure only there, amber both";
      return;
    }
    const under = picture(held.there, "Frame " + frame.frame + " there");
    const over = picture(held.here, "Frame " + frame.frame + " here");
    box.appendChild(under);
    box.appendChild(over);
    if (overlayMode === "blink") {
      over.style.opacity = blinkThere ? "0" : "1";
      caption.textContent = "Blinking: " + (blinkThere ? "there" : "here");
    } else {
      const fade = Number(document.getElementById("fade").value);
      over.style.opacity = String(1 - fade / 100);
      caption.textContent = "Faded from here to there: " + fade + "% there";
    }
  }

  function renderSolids(frame) {
    const list = document.getElementById("solid-list");
    empty(list);
    frame.here.solids.forEach(function (solid, i) {
      const item = element("li");
      const link = element("a", (i + 1) + ": " + solidName(solid), i + 1 === chosen ? "chosen" : undefined);
      link.href = "#frame=" + frame.frame + "&solid=" + (i + 1);
      item.appendChild(link);
      if (frame.solid === i + 1) item.appendChild(document.createTextNode(" (differs)"));
      list.appendChild(item);
    });
    if (frame.here.solids.length === 0) list.appendChild(element("li", "This frame drew no solid here."));
    const section = document.getElementById("chosen");
    const solid = chosen > 0 ? frame.here.solids[chosen - 1] : undefined;
    section.hidden = !solid;
    if (!solid) return;
    const number = thereSolid(frame, chosen);
    const other = frame.there.solids[number - 1];
    document.getElementById("solid-title").textContent =
      "Solid " + chosen + ": " + solidName(solid) + (other ? "; there solid " + number + ": " + solidName(other) : "");
    const hereChain = Array.isArray(solid.chain) ? solid.chain : [];
    const thereChain = other && Array.isArray(other.chain) ? other.chain : [];
    const differs = other ? firstDifference(hereChain, thereChain) : -1;
    for (const [id, chain] of [["here-chain", hereChain], ["there-chain", thereChain]]) {
      const shownChain = document.getElementById(id);
      empty(shownChain);
      shownChain.appendChild(chainTable(chain, differs));
    }
    const note = document.getElementById("chain-note");
    if (!other) note.textContent = "There has no solid " + number + " in this frame.";
    else if (differs < 0) note.textContent = "The two chains agree call by call.";
    else note.textContent = "They differ first at call " + (differs + 1) + ": here " +
      (hereChain[differs] ? callText(hereChain[differs]) : "nothing") + ", there " +
      (thereChain[differs] ? callText(thereChain[differs]) : "nothing") + ".";
  }

  const view = window.TovrelView ? window.TovrelView.create(document.getElementById("view")) : null;

  function showFrame(index) {
    shown = index;
    const frame = frames[index];
    if (chosen > frame.here.solids.length) chosen = 0;
    document.getElementById("frame-number").textContent = String(frame.frame);
    document.getElementById("frame-difference").textContent =
      frame.difference ? "Differs: " + frame.difference : "This frame agrees.";
    document.getElementById("slider").value = String(index);
    renderPictures(frame);
    renderSolids(frame);
    if (view) view.show(frame.here, chosen, null, { ghosts: { report: frame.there, chosen: chosen > 0 ? thereSolid(frame, chosen) : 0 } });
  }

  function writeLink() {
    const link = "#frame=" + frames[shown].frame + (chosen > 0 ? "&solid=" + chosen : "");
    if (window.location.hash !== link) history.replaceState(null, "", link);
  }

  function readLink() {
    const parts = new URLSearchParams(window.location.hash.replace(/^#/, ""));
    const asked = Number(parts.get("frame"));
    const found = frames.findIndex(function (frame) { return frame.frame === asked; });
    const note = document.getElementById("link-note");
    note.hidden = !parts.has("frame") || found >= 0;
    note.textContent = note.hidden ? "" : "The link asks for frame " + parts.get("frame") + ", which this page does not hold.";
    const index = found >= 0 ? found : shown;
    const solid = Number(parts.get("solid"));
    chosen = Number.isInteger(solid) && solid >= 1 && solid <= frames[index].here.solids.length ? solid : 0;
    showFrame(index);
  }

  // The slider's marks: one for each frame held that differs, where the slider's thumb stands for it.
  function drawMarks() {
    const marks = document.getElementById("marks");
    const width = 600, thumb = 8;
    const count = frames.length;
    frames.forEach(function (frame, i) {
      if (!frame.difference) return;
      const rect = document.createElementNS(svgNamespace, "rect");
      const x = count > 1 ? thumb + (width - 2 * thumb) * i / (count - 1) : width / 2;
      const step = count > 1 ? (width - 2 * thumb) / (count - 1) : 2;
      rect.setAttribute("x", String(Math.max(0, x - Math.max(1, step) / 2)));
      rect.setAttribute("y", "0");
      rect.setAttribute("width", String(Math.max(1, step)));
      rect.setAttribute("height", "8");
      marks.appendChild(rect);
    });
  }

  function stopBlink() {
    if (blinkTimer) clearInterval(blinkTimer);
    blinkTimer = null;
  }

  if (frames.length === 0) return;  // A run that ended before its first frame: the findings say so.
  document.getElementById("viewer").hidden = false;
  document.getElementById("frames-static").hidden = true;
  if (view) document.getElementById("view-section").hidden = false;
  const slider = document.getElementById("slider");
  slider.max = String(frames.length - 1);
  document.getElementById("held-note").textContent = frames.length < data.compared
    ? frames.length + " of the " + data.compared + " frames compared held: every finding's first and an even spread"
    : frames.length + " frames compared";
  drawMarks();
  slider.addEventListener("input", function () { showFrame(Number(slider.value)); writeLink(); });
  const play = document.getElementById("play");
  play.addEventListener("click", function () {
    if (playTimer) {
      clearInterval(playTimer);
      playTimer = null;
      play.textContent = "Play";
      writeLink();
      return;
    }
    play.textContent = "Pause";
    playTimer = setInterval(function () { showFrame((shown + 1) % frames.length); }, 100);
  });
  document.getElementById("show-diff").addEventListener("click", function () {
    stopBlink();
    overlayMode = "diff";
    renderOverlay(frames[shown]);
  });
  document.getElementById("fade").addEventListener("input", function () {
    stopBlink();
    overlayMode = "fade";
    renderOverlay(frames[shown]);
  });
  document.getElementById("blink").addEventListener("click", function () {
    if (blinkTimer) {
      stopBlink();
      overlayMode = "fade";
      renderOverlay(frames[shown]);
      return;
    }
    overlayMode = "blink";
    blinkTimer = setInterval(function () {
      blinkThere = !blinkThere;
      renderOverlay(frames[shown]);
    }, 600);
    renderOverlay(frames[shown]);
  });
  window.addEventListener("hashchange", readLink);
  readLink();
  // Where the pictures and the 3-D view's drawing area sit in the page, for looking at a screenshot.
  function contentBox(id) {
    const box = document.getElementById(id);
    const rect = box.getBoundingClientRect();
    return [rect.left + box.clientLeft, rect.top + box.clientTop, box.clientWidth, box.clientHeight]
      .map(Math.round).join(" ");
  }
  document.body.dataset.here = contentBox("here-box");
  document.body.dataset.there = contentBox("there-box");
  document.body.dataset.view = contentBox("view");
  document.body.dataset.state = "ready";
})();
