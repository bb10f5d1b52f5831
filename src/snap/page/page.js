// The report page's behaviour: the frame shown (slider, play button, #frame=N), the solid chosen
// (click, #solid=M) and pointed at (row and rectangle light up together), the step of its chain shown
// (#step=K, read locally or with &reading=world in the world), and the 3-D view. Everything
// it shows comes from the reports and pictures embedded in the page; it loads nothing. The solids'
// numbers on the picture are placed where they cover no other number.
"use strict";
(function () {
  const reports = JSON.parse(document.getElementById("reports").textContent);
  const pictures = JSON.parse(document.getElementById("pictures").textContent);
  const picture = document.getElementById("picture");
  const firstPicture = picture.src;  // The first frame's picture is only in the markup.
  const overlay = document.getElementById("overlay");
  const tbody = document.querySelector("#solids tbody");
  const svgNamespace = "http://www.w3.org/2000/svg";
  const { element, fixed, numberText, sizeText, screenRect } = window.TovrelPage;
  let shown = 0;   // Index into reports.
  let chosen = 0;  // Solid number, 0 for none.
  let hovered = 0;
  let step = -1;         // The chosen solid after this many calls of its chain; -1: as the frame drew it.
  let world = false;     // The chain read from its last call back, in the world's fixed axes.
  let stepTimer = null;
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

  function screenText(screen) {
    return screen ? "(" + screen[0] + ", " + screen[1] + ") to (" + screen[2] + ", " + screen[3] + ")" : "off screen";
  }

  function matrixTable(values) {
    const table = element("table", undefined, "matrix");
    for (let row = 0; row < 4; ++row) {
      const line = element("tr");
      for (let column = 0; column < 4; ++column) line.appendChild(element("td", fixed(values[row * 4 + column], 4)));
      table.appendChild(line);
    }
    return table;
  }

  // Row-major 4 x 4 matrices, as the reports hold them.
  const identityRows = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
  function multiplyRows(a, b) {
    const product = [];
    for (let row = 0; row < 4; ++row) {
      for (let column = 0; column < 4; ++column) {
        let sum = 0;
        for (let k = 0; k < 4; ++k) sum += a[row * 4 + k] * b[k * 4 + column];
        product.push(sum);
      }
    }
    return product;
  }
  function inverseRows(m) {  // Gauss-Jordan with partial pivoting; null when singular.
    const a = m.slice();
    const inverse = identityRows.slice();
    for (let column = 0; column < 4; ++column) {
      let pivot = column;
      for (let row = column + 1; row < 4; ++row) if (Math.abs(a[row * 4 + column]) > Math.abs(a[pivot * 4 + column])) pivot = row;
      if (Math.abs(a[pivot * 4 + column]) < 1e-12) return null;
      for (let k = 0; k < 4; ++k) {
        [a[column * 4 + k], a[pivot * 4 + k]] = [a[pivot * 4 + k], a[column * 4 + k]];
        [inverse[column * 4 + k], inverse[pivot * 4 + k]] = [inverse[pivot * 4 + k], inverse[column * 4 + k]];
      }
      const scale = a[column * 4 + column];
      for (let k = 0; k < 4; ++k) { a[column * 4 + k] /= scale; inverse[column * 4 + k] /= scale; }
      for (let row = 0; row < 4; ++row) {
        if (row === column) continue;
        const factor = a[row * 4 + column];
        for (let k = 0; k < 4; ++k) { a[row * 4 + k] -= factor * a[column * 4 + k]; inverse[row * 4 + k] -= factor * inverse[column * 4 + k]; }
      }
    }
    return inverse;
  }

  // The solid's model matrix after each step, from 0 (its start, the world's origin) to the last:
  // read locally, the matrix after each call; read in the world, the last calls' matrices, each
  // multiplied on the left. Nothing when a call's matrix is not known.
  function stepModels(solid) {
    const chain = Array.isArray(solid.chain) ? solid.chain : [];
    if (chain.some(function (entry) { return !Array.isArray(entry.after); })) return null;
    const models = [identityRows];
    if (!world) {
      for (const entry of chain) models.push(entry.after);
      return models;
    }
    const calls = [];  // Each call's own matrix: the step from the matrix before it to the one after.
    for (let i = 0; i < chain.length; ++i) {
      const before = i === 0 ? identityRows : inverseRows(chain[i - 1].after);
      if (!before) return null;
      calls.push(multiplyRows(before, chain[i].after));
    }
    let done = identityRows;
    for (let i = chain.length - 1; i >= 0; --i) {
      done = multiplyRows(calls[i], done);
      models.push(done);
    }
    models[models.length - 1] = solid.model;
    return models;
  }

  // The chain row of the call the shown step applies.
  function currentRow(count) {
    if (step <= 0) return -1;
    return world ? count - step : step - 1;
  }

  // Where the call leaves the solid's own origin, in the world, as the text report writes it.
  function originText(entry) {
    const after = entry.after;
    if (!Array.isArray(after) || after.length !== 16) return "";
    return "origin (" + [after[3], after[7], after[11]].map(function (v) { return fixed(v, 2); }).join(", ") + ")";
  }

  function chainTable(chain) {
    const table = element("table", undefined, "chain");
    const current = currentRow(chain.length);
    for (const [i, entry] of chain.entries()) {
      const line = element("tr");
      if (i === current) line.setAttribute("aria-current", "step");
      line.appendChild(element("td", entry.call + "(" + (entry.args || []).map(numberText).join(", ") + ")"));
      line.appendChild(element("td", entry.source || "", "source"));
      line.appendChild(element("td", originText(entry), "origin"));
      table.appendChild(line);
    }
    return table;
  }


  // Where each solid's number goes: inside its rectangle's top left corner, or failing that one of its
  // other corners or just outside it, the first place that covers no number placed before it; below
  // the others when every place is taken. Boxes are [left, top, right, bottom] in the picture's pixels;
  // `unit` is how many of them a pixel of the page is, so that a picture drawn smaller keeps its
  // numbers readable.
  function placeLabels(rects, unit) {
    const labelHeight = 12 * unit;
    const placed = [];
    const free = function (box) {
      return placed.every(function (other) {
        return box[2] <= other[0] || box[0] >= other[2] || box[3] <= other[1] || box[1] >= other[3];
      });
    };
    return rects.map(function (rect) {
      if (!rect) return null;
      const width = (7 * rect.digits + 3) * unit;
      const right = rect.left + rect.width + 1, bottom = rect.top + rect.height + 1;
      const corners = [[rect.left + 1, rect.top + 1], [right - width - 1, rect.top + 1], [rect.left + 1, bottom - labelHeight - 1],
                       [right - width - 1, bottom - labelHeight - 1], [rect.left, rect.top - labelHeight - 1], [rect.left, bottom + 1],
                       [right + 1, rect.top], [rect.left - width - 1, rect.top]];
      let spot = corners.find(function (corner) { return free([corner[0], corner[1], corner[0] + width, corner[1] + labelHeight]); });
      if (!spot) {
        spot = [rect.left + 1, rect.top + 1];
        while (!free([spot[0], spot[1], spot[0] + width, spot[1] + labelHeight])) spot[1] += labelHeight;
      }
      const box = [spot[0], spot[1], spot[0] + width, spot[1] + labelHeight];
      placed.push(box);
      return box;
    });
  }

  function renderOverlay(report) {
    while (overlay.firstChild) overlay.removeChild(overlay.firstChild);
    const rects = report.solids.map(function (solid, i) {
      const rect = screenRect(solid.screen);
      if (rect) rect.digits = String(i + 1).length;
      return rect;
    });
    const unit = Math.max(1, 800 / Math.max(1, overlay.getBoundingClientRect().width));
    const labels = placeLabels(rects, unit);
    // The numbers last, over every rectangle, so that none is hidden under another solid's edge.
    const numbers = document.createElementNS(svgNamespace, "g");
    report.solids.forEach(function (solid, i) {
      const box = rects[i];
      if (!box) return;
      const group = document.createElementNS(svgNamespace, "g");
      group.setAttribute("class", "solid");
      group.dataset.solid = String(i + 1);
      const rect = document.createElementNS(svgNamespace, "rect");
      for (const name of ["x", "y", "width", "height"]) rect.setAttribute(name, String(box[name]));
      group.appendChild(rect);
      overlay.appendChild(group);
      const label = document.createElementNS(svgNamespace, "text");
      label.setAttribute("class", "label");
      label.dataset.solid = String(i + 1);
      label.setAttribute("x", String(labels[i][0] + unit));
      label.setAttribute("y", String(labels[i][1] + 10 * unit));
      if (unit > 1) {
        label.style.fontSize = 11 * unit + "px";
        label.style.strokeWidth = 3 * unit + "px";
      }
      label.textContent = String(i + 1);
      numbers.appendChild(label);
    });
    overlay.appendChild(numbers);
  }

  function renderTable(report) {
    while (tbody.firstChild) tbody.removeChild(tbody.firstChild);
    report.solids.forEach(function (solid, i) {
      const row = element("tr");
      row.dataset.solid = String(i + 1);
      const centre = "(" + solid.centre.map(function (v) { return fixed(v, 2); }).join(", ") + ")";
      for (const text of [String(i + 1), solid.kind, sizeText(solid), String(solid.depth), centre, screenText(solid.screen)]) {
        row.appendChild(element("td", text));
      }
      tbody.appendChild(row);
    });
    // A frame of more solids than the page holds: its report here has the first ones and their count.
    const leftOut = document.getElementById("solids-left-out");
    const count = report.solids_left_out || 0;
    leftOut.hidden = count === 0;
    while (leftOut.firstChild) leftOut.removeChild(leftOut.firstChild);
    if (count === 0) return;
    leftOut.appendChild(document.createTextNode("This frame drew " + (report.solids.length + count) +
      " solids; the page holds the first " + report.solids.length + " ("));
    leftOut.appendChild(element("code", "tovrel-snap --explain"));
    leftOut.appendChild(document.createTextNode(" gives every one)."));
  }

  function renderChecks(report) {
    const lists = { failed: [], passed: [], facts: [] };
    for (const check of report.checks) lists[check.fact ? "facts" : check.ok ? "passed" : "failed"].push(check);
    for (const name of Object.keys(lists)) {
      const list = document.getElementById(name);
      while (list.firstChild) list.removeChild(list.firstChild);
      for (const check of lists[name]) {
        const item = element("li");
        item.appendChild(element("strong", check.name));
        item.appendChild(document.createTextNode(": " + check.detail));
        list.appendChild(item);
      }
      if (lists[name].length === 0 && name !== "facts") list.appendChild(element("li", "none", "none"));
    }
  }

  function renderChosen(report) {
    const section = document.getElementById("solid-section");
    const solid = chosen > 0 ? report.solids[chosen - 1] : undefined;
    section.hidden = !solid;
    if (!solid) return;
    document.getElementById("solid-title").textContent = "Solid " + chosen + ": " + solid.kind + ", " + sizeText(solid);
    const chain = document.getElementById("chain");
    while (chain.firstChild) chain.removeChild(chain.firstChild);
    if (Array.isArray(solid.chain)) chain.appendChild(chainTable(solid.chain));
    chain.parentElement.querySelector("h3").hidden = !Array.isArray(solid.chain);
    const steps = document.getElementById("steps");
    const models = stepModels(solid);
    steps.hidden = !models || models.length < 2;
    if (models) {
      const count = models.length - 1;
      document.getElementById("step-number").textContent =
        step < 0 ? "as the frame drew it" : step === 0 ? "step 0 of " + count + ": the start" : "step " + step + " of " + count;
      document.getElementById("step-world").checked = world;
    }
    // The matrix after the step shown, when one is.
    const stepped = models && step >= 0 && step < models.length;
    document.getElementById("model-title").textContent = !stepped ? "Its model matrix, row by row"
      : "Its model matrix " + (step === 0 ? "at the start" : "after step " + step + " of " + (models.length - 1)) +
        (world ? ", read in the world" : "") + ", row by row";
    const model = document.getElementById("model");
    while (model.firstChild) model.removeChild(model.firstChild);
    model.appendChild(matrixTable(stepped ? models[step] : solid.model));
    const camera = document.getElementById("camera");
    while (camera.firstChild) camera.removeChild(camera.firstChild);
    camera.appendChild(report.camera ? matrixTable(report.camera) : element("p", "No gluLookAt in this frame: the model matrix is in eye space."));
  }

  function markSolids() {
    for (const marked of document.querySelectorAll("[data-solid]")) {
      const number = Number(marked.dataset.solid);
      marked.classList.toggle("chosen", number === chosen);
      marked.classList.toggle("hovered", number === hovered && number !== chosen);
    }
    if (!view) return;
    const solid = chosen > 0 ? reports[shown].solids[chosen - 1] : undefined;
    const models = solid && step >= 0 ? stepModels(solid) : null;
    fitView();
    view.show(reports[shown], chosen, models ? { current: models[step], earlier: models.slice(0, step) } : null);
  }

  function writeLink() {
    let link = "#frame=" + reports[shown].frame + (chosen > 0 ? "&solid=" + chosen : "");
    if (chosen > 0 && step >= 0) link += "&step=" + step + (world ? "&reading=world" : "");
    window.TovrelPage.writeLink(link);
  }

  function showFrame(index) {
    shown = index;
    const report = reports[index];
    if (chosen > report.solids.length) chosen = 0;
    const models = chosen > 0 ? stepModels(report.solids[chosen - 1]) : null;
    if (!models || step >= models.length) step = -1;
    picture.src = pictures[index] || firstPicture;
    picture.alt = "Frame " + report.frame + " of scene " + report.scene;
    document.getElementById("frame-number").textContent = String(report.frame);
    const slider = document.getElementById("slider");
    if (slider) slider.value = String(index);
    renderOverlay(report);
    renderTable(report);
    renderChecks(report);
    renderChosen(report);
    markSolids();
    // The page holds the text report of its first frame only, for readers without script.
    document.getElementById("text-report").hidden = index !== 0;
  }

  function choose(number) {
    chosen = number === chosen ? 0 : number;
    step = -1;
    renderChosen(reports[shown]);
    markSolids();
    writeLink();
  }

  function readLink() {
    const { parts, index: found } = window.TovrelPage.readLink(reports.map(function (report) { return report.frame; }));
    const solid = Number(parts.get("solid"));
    chosen = 0;
    showFrame(found >= 0 ? found : shown);
    if (solid >= 1 && solid <= reports[shown].solids.length) {
      choose(solid);
      world = parts.get("reading") === "world";
      const models = stepModels(reports[shown].solids[solid - 1]);
      const wanted = parts.has("step") ? Number(parts.get("step")) : -1;
      if (models && Number.isInteger(wanted) && wanted >= 0 && wanted < models.length) showStep(wanted);
    }
  }

  function stepCount() {
    const solid = chosen > 0 ? reports[shown].solids[chosen - 1] : undefined;
    const models = solid ? stepModels(solid) : null;
    return models ? models.length - 1 : 0;
  }

  function showStep(number) {
    step = number;
    renderChosen(reports[shown]);
    markSolids();
    writeLink();
  }

  function stopSteps() {
    if (!stepTimer) return;
    clearInterval(stepTimer);
    stepTimer = null;
    document.getElementById("step-play").textContent = "Play";
  }

  const stepButtons = {
    "step-first": function () { return 0; },
    "step-back": function (count) { return Math.max(0, (step < 0 ? count : step) - 1); },
    "step-forward": function (count) { return step < 0 ? count : Math.min(count, step + 1); },
    "step-last": function (count) { return count; },
  };
  for (const id of Object.keys(stepButtons)) {
    document.getElementById(id).addEventListener("click", function () { stopSteps(); showStep(stepButtons[id](stepCount())); });
  }
  document.getElementById("step-play").addEventListener("click", function (event) {
    if (stepTimer) { stopSteps(); return; }
    event.target.textContent = "Pause";
    if (step < 0 || step >= stepCount()) showStep(0);
    stepTimer = setInterval(function () {
      if (step >= stepCount()) { stopSteps(); return; }
      showStep(step + 1);
    }, 1000);
  });
  document.getElementById("step-world").addEventListener("change", function (event) {
    world = event.target.checked;
    showStep(step);
  });

  function solidUnder(target) {
    const marked = target.closest ? target.closest("[data-solid]") : null;
    return marked ? Number(marked.dataset.solid) : 0;
  }

  for (const area of [overlay, tbody]) {
    area.addEventListener("mouseover", function (event) { hovered = solidUnder(event.target); markSolids(); });
    area.addEventListener("mouseleave", function () { hovered = 0; markSolids(); });
    area.addEventListener("click", function (event) { const number = solidUnder(event.target); if (number) choose(number); });
  }

  const player = document.getElementById("player");
  if (player) {
    player.hidden = false;
    const slider = document.getElementById("slider");
    slider.addEventListener("input", function () { showFrame(Number(slider.value)); writeLink(); });
    window.TovrelPage.player(document.getElementById("play"), 30,
                             function () { showFrame((shown + 1) % reports.length); }, writeLink);
  }
  if (view) document.getElementById("view-section").hidden = false;
  window.addEventListener("hashchange", readLink);
  window.addEventListener("resize", function () { renderOverlay(reports[shown]); markSolids(); });
  readLink();
  // Where the picture and the 3-D view's drawing area sit in the page, for looking at a screenshot.
  document.body.dataset.picture = window.TovrelPage.contentBox("picture");
  document.body.dataset.view = window.TovrelPage.contentBox("view");
  document.body.dataset.state = "ready";
})();
