// Sorts the class table by the column whose heading is pressed; a second press reverses the order.
(function () {
  "use strict";
  const table = document.getElementById("grades");
  const body = table.tBodies[0];
  const buttons = table.querySelectorAll("th button");
  buttons.forEach(function (button) {
    button.addEventListener("click", function () {
      const column = button.closest("th").cellIndex;
      const numeric = button.dataset.sort === "number";
      const ascending = button.getAttribute("aria-sort") !== "ascending";
      buttons.forEach(function (other) { other.removeAttribute("aria-sort"); });
      button.setAttribute("aria-sort", ascending ? "ascending" : "descending");
      const key = function (row) {
        const cell = row.cells[column];
        return numeric ? Number(cell.dataset.value) : cell.textContent.trim().toLowerCase();
      };
      const rows = Array.from(body.rows);
      rows.sort(function (a, b) {
        const x = key(a);
        const y = key(b);
        const order = x < y ? -1 : x > y ? 1 : 0;
        return ascending ? order : -order;
      });
      rows.forEach(function (row) { body.appendChild(row); });
    });
  });
})();
