// The comparison page's behaviour: the frame shown (slider marked where frames differ, play button,
// #frame=F; without a link, the first frame that differs and its solid), the solid chosen (#solid=K,
// here's numbering), both pictures with the chosen solid's rectangle on each, an overlay that shows
// the differing pixels, fades or blinks from here to there, both scenes' solids in the 3-D view
// (there's as wire ghosts: of what differs, every solid or none) and the chosen solid's two chains
// side by side, each call's origin after it, their first differing call marked and each stepped on
// its own. Everything comes from the figures embedded in the page and the pictures of its finding
// sections; it loads nothing.
"use strict";
(function () {
  const data = JSON.parse(document.getElementById("comparison").textContent);
  const frames = data.frames;
  const svgNamespace = "http://www.w3.org/2000/svg";
  const { element, empty, fixed, numberText, sizeText, screenRect } = window.TovrelPage;
  let shown = 0;   // Index into frames.
  let chosen = 0;  // Here's solid number, 0 for none.
  let overlayMode = "diff";
  let blinkTimer = null;
  let blinkThere = false;
  const steps = { here: -1, there: -1 };  // Each chain after this many calls; -1: as the frame drew it.

  // The pictures the page holds, by frame: each finding's first frame's and its largest difference's.
  const pictures = new Map();
  for (const group of document.querySelectorAll("#frames-static .pictures[data-frame]")) {
    const sides = {};
    for (const shownPicture of group.querySelectorAll("[data-side]")) sides[shownPicture.dataset.side] = shownPicture.src;
    if (sides.here && sides.there) pictures.set(Number(group.dataset.frame), sides);
  }
  const pictureFrames = Array.from(pictures.keys()).sort(function (a, b) { return a - b; });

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
  // Where the call leaves the solid's own origin, in the world, as the text report writes it.
  function originText(entry) {
    const origin = entry.origin;
    if (!Array.isArray(origin) || origin.length !== 3) return "";
    return "origin (" + origin.map(function (value) { return fixed(value, 2); }).join(", ") + ")";
  }
  function chainTable(chain, differs, step) {
    const table = element("table", undefined, "chain");
    chain.forEach(function (entry, i) {
      const line = element("tr", undefined, i === differs ? "differs" : undefined);
      if (i === step - 1) line.setAttribute("aria-current", "step");
      line.appendChild(element("td", callText(entry)));
      line.appendChild(element("td", entry.source || "", "source"));
      line.appendChild(element("td", originText(entry), "origin"));
      table.appendChild(line);
    });
    return table;
  }
  // The model matrix after each step of a chain, from the start (the world's origin) on; nothing
  // when the page does not hold each call's matrix (it does for the solid a frame's difference is about).
  const identityRows = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
  function stepModels(chain) {
    if (chain.length === 0 || chain.some(function (entry) { return !Array.isArray(entry.after); })) return null;
    return [identityRows].concat(chain.map(function (entry) { return entry.after; }));
  }


  function rectangleLayer(solid) {
    const layer = document.createElementNS(svgNamespace, "svg");
    layer.setAttribute("width", "800");
    layer.setAttribute("height", "600");
    layer.setAttribute("viewBox", "0 0 800 600");
    const box = solid ? screenRect(solid.screen) : null;
    if (box) {
      const group = document.createElementNS(svgNamespace, "g");
      group.setAttribute("class", "solid");
      const rect = document.createElementNS(svgNamespace, "rect");
      for (const name of ["x", "y", "width", "height"]) rect.setAttribute(name, String(box[name]));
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
      : pictureFrames.length === 0
        ? "Pixels were compared and every frame agrees: the page holds no pictures, as no frame differs."
        : "The page holds no pictures of frame " + frame.frame + ": it is shown by its figures, the " +
          "rectangles above, the 3-D view and the chains.";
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
    for (const [side, chain] of [["here", hereChain], ["there", thereChain]]) {
      if (steps[side] > chain.length) steps[side] = -1;
      const shownChain = document.getElementById(side + "-chain");
      empty(shownChain);
      shownChain.appendChild(chainTable(chain, differs, steps[side]));
      const step = steps[side];
      document.getElementById(side + "-step").textContent = step < 0 ? "as the frame drew it"
        : step === 0 ? "step 0 of " + chain.length + ": the start" : "step " + step + " of " + chain.length;
      document.querySelector('.steps[data-side="' + side + '"]').hidden = chain.length === 0;
    }
    const note = document.getElementById("chain-note");
    if (!other) note.textContent = "There has no solid " + number + " in this frame.";
    else if (differs < 0) note.textContent = "The two chains agree call by call.";
    else note.textContent = "They differ first at call " + (differs + 1) + ": here " +
      (hereChain[differs] ? callText(hereChain[differs]) : "nothing") + ", there " +
      (thereChain[differs] ? callText(thereChain[differs]) : "nothing") + ".";
  }

  const canvas = document.getElementById("view");
  const view = window.TovrelView ? window.TovrelView.create(canvas) : null;
  // The view draws one of its pixels a pixel of the page, at the width its column gives it.
  function fitView() {
    const width = Math.max(200, canvas.clientWidth);
    const height = Math.round(width * 3 / 4);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
  }

  // The solids there drawn as ghosts: as chosen, those that differ from the solid here they are
  // compared with (another kind, size, colour or place, or none here), the chosen one always.
  function sameSolid(a, b) {
    if (!a || !b || solidName(a) !== solidName(b) || JSON.stringify(a.colour) !== JSON.stringify(b.colour)) return false;
    if (!Array.isArray(a.model) || !Array.isArray(b.model) || a.model.length !== b.model.length) return false;
    return a.model.every(function (value, i) { return Math.abs(value - b.model[i]) <= data.tolerance; });
  }
  function ghostsShown(frame, thereChosen) {
    const choice = document.getElementById("ghosts").value;
    if (choice === "all") return null;
    const shownGhosts = new Set();
    if (thereChosen > 0) shownGhosts.add(thereChosen);
    if (choice === "none") return shownGhosts;
    const pairedHere = new Map();
    frame.here.solids.forEach(function (solid, i) { pairedHere.set(thereSolid(frame, i + 1), solid); });
    frame.there.solids.forEach(function (solid, i) {
      if (!sameSolid(pairedHere.get(i + 1), solid)) shownGhosts.add(i + 1);
    });
    return shownGhosts;
  }

  function renderView(frame) {
    if (!view) return;
    fitView();
    const number = chosen > 0 ? thereSolid(frame, chosen) : 0;
    const hereSolid = chosen > 0 ? frame.here.solids[chosen - 1] : undefined;
    const otherSolid = number > 0 ? frame.there.solids[number - 1] : undefined;
    const hereModels = hereSolid && steps.here >= 0 && Array.isArray(hereSolid.chain) ? stepModels(hereSolid.chain) : null;
    const thereModels = otherSolid && steps.there >= 0 && Array.isArray(otherSolid.chain) ? stepModels(otherSolid.chain) : null;
    const ghosts = { report: frame.there, chosen: number, only: ghostsShown(frame, number) };
    if (thereModels) ghosts.current = thereModels[steps.there];
    view.show(frame.here, chosen, hereModels ? { current: hereModels[steps.here], earlier: hereModels.slice(0, steps.here) } : null,
              { ghosts: ghosts });
  }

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
    renderView(frame);
  }

  function writeLink() {
    window.TovrelPage.writeLink("#frame=" + frames[shown].frame + (chosen > 0 ? "&solid=" + chosen : ""));
  }

  function readLink() {
    const { parts, index: found } = window.TovrelPage.readLink(frames.map(function (frame) { return frame.frame; }));
    const index = found >= 0 ? found : shown;
    const solid = parts.has("frame") ? Number(parts.get("solid")) : frames[index].solid;
    chosen = Number.isInteger(solid) && solid >= 1 && solid <= frames[index].here.solids.length ? solid : 0;
    steps.here = steps.there = -1;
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

  // "1, 3 and 181".
  function listed(numbers) {
    if (numbers.length < 2) return numbers.join("");
    return numbers.slice(0, -1).join(", ") + " and " + numbers[numbers.length - 1];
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
  // Without a link the page opens where the frames first differ.
  shown = Math.max(0, frames.findIndex(function (frame) { return frame.difference; }));
  document.getElementById("pictures-note").textContent = pictureFrames.length === 0 ? ""
    : "The page holds the pictures of frame" + (pictureFrames.length > 1 ? "s " : " ") + listed(pictureFrames) +
      ": each finding's first frame and the frame of its largest difference.";
  for (const group of document.querySelectorAll(".steps[data-side]")) {
    const side = group.dataset.side;
    const moves = {
      first: function () { return 0; },
      back: function (count) { return Math.max(0, (steps[side] < 0 ? count : steps[side]) - 1); },
      forward: function (count) { return steps[side] < 0 ? count : Math.min(count, steps[side] + 1); },
      last: function (count) { return count; },
    };
    group.addEventListener("click", function (event) {
      const move = event.target.dataset ? moves[event.target.dataset.step] : undefined;
      const frame = frames[shown];
      const solid = side === "here" ? frame.here.solids[chosen - 1] : frame.there.solids[thereSolid(frame, chosen) - 1];
      if (!move || !solid) return;
      steps[side] = move(Array.isArray(solid.chain) ? solid.chain.length : 0);
      renderSolids(frame);
      renderView(frame);
    });
  }
  document.getElementById("ghosts").addEventListener("change", function () { renderView(frames[shown]); });
  window.addEventListener("resize", function () { renderView(frames[shown]); });
  slider.addEventListener("input", function () { showFrame(Number(slider.value)); writeLink(); });
  window.TovrelPage.player(document.getElementById("play"), 100,
                           function () { showFrame((shown + 1) % frames.length); }, writeLink);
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
  const { contentBox } = window.TovrelPage;
  document.body.dataset.here = contentBox("here-box");
  document.body.dataset.there = contentBox("there-box");
  document.body.dataset.view = contentBox("view");
  document.body.dataset.state = "ready";
})();
