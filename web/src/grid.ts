// The table grid: one row per entry, the entry's name first, one column per
// field. Each editable cell is an input carrying data-table, data-index and
// data-key; Enter or leaving the cell stores its text through the core,
// Escape puts back what the image holds.
//
// The grid is one Tab stop (a roving tabindex): the arrow keys, Home/End,
// PageUp/PageDown and Ctrl+Home/End move between cells; Enter, F2 or typing
// opens a cell's editor; Escape there puts back, and again leaves it.
// Shift+click and Shift+arrows select cells of one column, and a value typed
// then goes to each of them; Ctrl+C and Ctrl+V copy and paste blocks of
// tab-separated text. A header click sorts the rows shown.
import type { BatchAnswer, Cell, Core, FieldInfo, TableInfo } from './core';
import { blockText, counted, planBlock, pastedSentence, tabRows, type BlockCell, type BlockTarget } from './grid_block';
import { sortedEntries } from './grid_sort';

const escapes: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
const escapeHtml = (text: string) => text.replace(/[&<>"']/g, (c) => escapes[c]);

export interface GridEvents {
  // a value was stored (the changes panel follows); the grid shows it as
  // stored once the promise, if any, resolves (the step is kept by then)
  stored(): void | Promise<void>;
  // one short sentence for the status region: what was stored, copied, sorted
  tell(message: string): void;
  // a value or a paste was refused: the sentence for the alert
  refused(message: string): void;
}

// Rows put in at once when a table is shown (more than a 1280x720 window
// holds); the rest follow in batches, a frame each, so that the first screen
// is there at once even for the 256 rows of the enemy tables.
const kFirstRows = 40;
const kBatchRows = 48;

export class Grid {
  private table: TableInfo | null = null;
  private reasonCount = 0;
  // the rows of the shown table not yet in the page, and the show they belong to
  private pending: { names: string[]; rows: (Cell[] | null)[]; next: number } | null = null;
  private showing = 0;
  private shownByFilter: Set<number> | null = null;
  private staleWhileFilling = false;
  private onComplete: (() => void) | undefined;
  // every row put in, by entry (a sort moves them in the page, not here)
  private rowList: HTMLTableRowElement[] = [];
  // the cell that holds the grid's one Tab stop, and the selection's anchor
  private activeCell: HTMLTableCellElement | null = null;
  private anchor: HTMLTableCellElement | null = null;
  private selected: HTMLTableCellElement[] = [];
  private sortColumn: number | null = null;  // the header's place in its row
  private sortDescending = false;
  // times every shown cell was read again: a store shown after one is stale
  private refreshes = 0;

  constructor(
    private readonly core: Core,
    private readonly element: HTMLTableElement,
    private readonly lists: HTMLElement,
    private readonly events: GridEvents,
  ) {
    element.addEventListener('focusin', (e) => this.onFocus(e));
    element.addEventListener('keydown', (e) => this.onKey(e));
    element.addEventListener('focusout', (e) => this.onLeave(e));
    element.addEventListener('change', (e) => this.onToggle(e));
    element.addEventListener('mousedown', (e) => {
      // Shift+click selects: no text selection, focus goes where the click lands
      if (e.shiftKey && this.navCellOf(e.target)) e.preventDefault();
    });
    element.addEventListener('click', (e) => this.onClick(e));
    document.addEventListener('copy', (e) => this.onCopy(e));
    document.addEventListener('paste', (e) => this.onPaste(e));
  }

  // Builds the datalists that list fields offer, once per list.
  addLists(tables: TableInfo[]): void {
    const made = new Set<string>();
    let html = '';
    for (const table of tables) {
      for (const field of table.fields) {
        const id = listId(table, field);
        if (!id || made.has(id)) continue;
        made.add(id);
        const labels = field.values ? field.values.map((v) => v.label) : table.chestTypes;
        html += `<datalist id="${id}">${labels.map((l) => `<option value="${escapeHtml(l)}"></option>`).join('')}</datalist>`;
      }
    }
    this.lists.innerHTML = html;
  }

  // Shows a table: its first rows at once, the others in the frames after
  // (the grid is aria-busy until every row is in; `complete` is called then).
  show(table: TableInfo, complete?: () => void): void {
    this.table = table;
    const show = ++this.showing;
    const { names, rows } = this.core.rows(table.key);
    const head = table.fields
      .map((f, c) => `<th scope="col" role="columnheader" tabindex="-1" id="col-${c}" title="${escapeHtml(`${f.place} (the tool's key: ${f.key})`)}">${escapeHtml(f.label)}</th>`)
      .join('');
    const first = Math.min(names.length, kFirstRows);
    let body = '';
    for (let i = 0; i < first; i++) body += this.rowHtml(table, i, names[i], rows[i]);
    this.shownByFilter = null;
    this.staleWhileFilling = false;
    this.onComplete = complete;
    this.sortColumn = null;
    this.selected = [];
    this.anchor = null;
    this.element.setAttribute('aria-label', table.caption);
    this.element.setAttribute('aria-multiselectable', 'true');
    this.element.setAttribute('aria-rowcount', String(names.length + 1));
    this.element.innerHTML = `<thead><tr><th scope="col" role="columnheader" tabindex="-1" id="col-name">Entry</th>${head}</tr></thead><tbody>${body}</tbody>`;
    this.rowList = Array.from(this.element.tBodies[0].rows);
    this.activeCell = null;
    this.editing = null;
    this.refusedSet.clear();
    this.setActive(this.rowList[0]?.cells[1] ?? this.element.tHead!.rows[0].cells[0]);
    this.pending = { names, rows, next: first };
    this.rowValues = rows.slice();
    this.element.setAttribute('aria-busy', 'true');
    const fill = () => {
      if (show !== this.showing || !this.pending) return;  // another table was chosen meanwhile
      if (this.fillMore(kBatchRows)) requestAnimationFrame(fill);
    };
    // the rest begins once the first rows are painted
    if (first < names.length) requestAnimationFrame(() => setTimeout(fill));
    else this.fillMore(0);
  }

  // Puts in up to `count` more rows of the table shown (all of them when
  // `count` is Infinity); true while rows are still to come.
  private fillMore(count: number): boolean {
    if (!this.pending || !this.table) return false;
    const { names: n, rows: r } = this.pending;
    const from = this.pending.next;
    const to = Math.min(n.length, from + count);
    let html = '';
    for (let i = from; i < to; i++) html += this.rowHtml(this.table, i, n[i], r[i]);
    const tbody = this.element.tBodies[0];
    tbody.insertAdjacentHTML('beforeend', html);
    for (let i = from; i < to; i++) {
      this.rowList[i] = tbody.rows[i];
      if (this.shownByFilter) tbody.rows[i].hidden = !this.shownByFilter.has(i);
    }
    this.pending.next = to;
    if (to < n.length) return true;
    this.pending = null;
    this.element.removeAttribute('aria-busy');
    if (this.staleWhileFilling) this.refresh();
    this.onComplete?.();
    return false;
  }

  // Shows only the entries the core's filter passes.
  filter(text: string): void {
    if (!this.table) return;
    const shown = new Set(this.core.filter(this.table.key, text));
    this.shownByFilter = shown;
    this.rowList.forEach((row, i) => (row.hidden = !shown.has(i)));
    // the Tab stop stays on a row that is shown
    const active = this.activeCell;
    if (active && active.parentElement instanceof HTMLTableRowElement && active.parentElement.hidden) {
      const row = this.bodyRowsShown()[0];
      this.setActive(row ? row.cells[active.cellIndex] : this.headerRow().cells[active.cellIndex]);
    }
    this.select([]);
  }

  // Reads every shown cell again from the image (after undo, redo, a patch).
  refresh(): void {
    if (!this.table) return;
    // rows still to come were read before this change: read them again once in
    if (this.pending) this.staleWhileFilling = true;
    this.refreshes++;
    const { names, rows } = this.core.rows(this.table.key);
    rows.forEach((cells, i) => this.fillRow(i, cells));
    names.forEach((name, i) => this.renameRow(i, name));
  }

  // Shows an entry's name as the core gives it now (a stored enemy name, the
  // names from the image shown or hidden).
  private renameRow(index: number, name: string | undefined): void {
    const head = this.element.tBodies[0]?.rows[index]?.cells[0];
    if (head && name !== undefined && head.textContent !== name) head.textContent = name;
  }

  private rowHtml(table: TableInfo, index: number, name: string, cells: Cell[] | null): string {
    let html = `<tr data-index="${index}"><th scope="row" role="rowheader" tabindex="-1" id="row-${index}">${escapeHtml(name)}</th>`;
    table.fields.forEach((field, c) => {
      const cell = cells ? cells[c] : null;
      const common =
        `data-table="${table.key}" data-index="${index}" data-key="${field.key}" ` +
        `aria-labelledby="row-${index} col-${c}"`;
      if (cell === null) {
        html += '<td tabindex="-1" aria-disabled="true" title="the image ends before this entry"></td>';
      } else if (field.kind === 'bit') {
        html += `<td><input type="checkbox" tabindex="-1" ${common}${cell === true ? ' checked' : ''}></td>`;
      } else {
        // a text cell is plain text until it is edited: one input at a time
        // keeps a table of thousands of cells quick to show
        const kind = field.settable ? ' tabindex="-1"' : ' tabindex="-1" aria-readonly="true"';
        const wide = field.kind === 'name' || field.values ? ' class="wide"' : '';
        html += `<td ${common}${kind}${wide}>${escapeHtml(String(cell))}</td>`;
      }
    });
    return html + '</tr>';
  }

  private cellsOf(index: number): HTMLTableCellElement[] {
    const row = this.rowList[index];
    return row ? Array.from(row.cells).slice(1) : [];
  }

  private fillRow(index: number, cells: Cell[] | null): void {
    // a row still to come is made from what was read then: it is read again once in
    if (!cells || !this.rowList[index]) return;
    const before = this.rowValues[index];
    this.rowValues[index] = cells;
    const row = this.rowList[index];
    // a row with neither the editor nor a refused cell is compared as values alone
    const plain = !this.refusedSet.size && this.editing?.parentElement !== row;
    cells.forEach((cell, c) => {
      // a cell whose value stays is left as it is (a batch fills hundreds of rows)
      if (plain && before && before[c] === cell) return;
      const td = row.cells[c + 1];
      if (before && before[c] === cell && td !== this.editing && !td.hasAttribute('aria-invalid')) return;
      // a bit's cell holds its check box alone; a text cell, its editor while edited
      const first = td.firstElementChild;
      if (first instanceof HTMLInputElement && first.type === 'checkbox') {
        first.checked = cell === true;
        return;
      }
      const text = String(cell);
      const editor = td === this.editing ? this.editorOf(td) : null;
      if (!editor && !td.hasAttribute('aria-invalid') && this.shownText(td) === text) return;  // unchanged
      this.shown.set(td, text);
      if (editor) editor.value = text;
      // a text node's data, not a new node: twenty times as quick over a batch's rows
      else if (td.firstChild?.nodeType === Node.TEXT_NODE) (td.firstChild as Text).data = text;
      else td.textContent = text;
      this.clearRefusal(td);
    });
  }

  // What a text cell shows of the image (its text, unless a refused value is kept there).
  private readonly shown = new WeakMap<HTMLTableCellElement, string>();
  private shownText(td: HTMLTableCellElement): string {
    return this.shown.get(td) ?? td.textContent ?? '';
  }

  // the values each row shows, as last read; and the cell being edited
  private rowValues: (Cell[] | null)[] = [];
  private editing: HTMLTableCellElement | null = null;
  // the cells marked refused (few): a row without any is compared as values alone
  private readonly refusedSet = new Set<HTMLTableCellElement>();

  private editorOf(td: HTMLTableCellElement): HTMLInputElement | null {
    return td.querySelector<HTMLInputElement>('input.editor');
  }

  private textCellOf(target: EventTarget | null): HTMLTableCellElement | null {
    const element = target instanceof HTMLElement ? target : null;
    const td = element?.closest('td');
    return td && td.dataset.key && !td.hasAttribute('aria-readonly') && this.element.contains(td) ? td : null;
  }

  // A cell that takes focus holds the grid's Tab stop.
  private onFocus(e: FocusEvent): void {
    const cell = this.navCellOf(e.target);
    if (!cell || (e.target as HTMLElement).classList.contains('editor')) return;
    this.setActive(cell);
    if (!this.selected.includes(cell)) this.anchor = cell;
  }

  // Opens a text cell's editor with the text it shows, selected; or with the
  // character typed over it.
  private startEdit(td: HTMLTableCellElement, typed?: string): void {
    const open = this.editorOf(td);
    if (open) {
      open.focus();
      return;
    }
    if (!this.shown.has(td)) this.shown.set(td, td.textContent ?? '');
    const input = document.createElement('input');
    input.type = 'text';
    input.className = 'editor';
    input.value = td.firstChild?.nodeType === Node.TEXT_NODE ? (td.firstChild.textContent ?? '') : this.shownText(td);
    input.spellcheck = false;
    input.autocomplete = 'off';
    for (const name of ['aria-labelledby', 'aria-invalid', 'aria-describedby']) {
      const value = td.getAttribute(name);
      if (value !== null) input.setAttribute(name, value);
    }
    const table = this.table?.fields.find((f) => f.key === td.dataset.key);
    const list = this.table && table ? listId(this.table, table) : null;
    if (list) input.setAttribute('list', list);
    if (td.firstChild?.nodeType === Node.TEXT_NODE) td.firstChild.remove();
    td.prepend(input);
    this.editing = td;
    td.tabIndex = -1;  // Shift+Tab from the editor leaves the grid, not to this cell
    input.focus();
    if (typed === undefined) input.select();
    else input.value = typed;
  }

  private onKey(e: KeyboardEvent): void {
    const td = this.textCellOf(e.target);
    const input = td ? this.editorOf(td) : null;
    if (!td || !input || e.target !== input) {
      this.onMoveKey(e);
      return;
    }
    if (e.key === 'Enter') {
      e.preventDefault();
      this.storeText(td, input.value);
      input.select();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      // the first Escape puts back what the image holds, the next leaves the editor
      if (input.value === this.shownText(td) && !td.hasAttribute('aria-invalid')) {
        td.focus();
        return;
      }
      input.value = this.shownText(td);
      this.clearRefusal(td);
      input.select();
    }
  }

  // Leaving a cell stores what it holds and closes its editor.
  private onLeave(e: FocusEvent): void {
    const td = this.textCellOf(e.target);
    const input = td ? this.editorOf(td) : null;
    if (!td || !input || e.target !== input) return;
    if (input.value !== this.shownText(td)) this.storeText(td, input.value);
    const text = input.value;
    input.remove();
    if (this.editing === td) this.editing = null;
    const typed = td.hasAttribute('aria-invalid') || td.hasAttribute('aria-busy');
    td.prepend(document.createTextNode(typed ? text : this.shownText(td)));
    td.tabIndex = td === this.activeCell ? 0 : -1;
  }

  private onToggle(e: Event): void {
    const box = e.target;
    if (!(box instanceof HTMLInputElement) || box.type !== 'checkbox' || !box.dataset.key) return;
    const { table, index, key } = box.dataset;
    const answer = this.core.store(table!, Number(index), key!, box.checked ? 'true' : 'false');
    const td = box.closest('td')!;
    if (!answer.ok) {
      box.checked = !box.checked;
      this.events.refused(`Refused: ${answer.reason}`);
      return;
    }
    this.afterStore(box, Number(index), answer, () => this.storedSentence(td, box.checked ? 'on' : 'off'));
  }

  // A stored value shows once its step is kept; the cell is busy meanwhile.
  // `sentence` tells what was stored, once it shows.
  private afterStore(element: HTMLElement, index: number, answer: { changed: boolean; cells: Cell[] | null; name?: string },
                     sentence: () => string): void {
    const show = () => {
      this.fillRow(index, answer.cells);
      this.renameRow(index, answer.name);
      performance.mark('store-end');
      if (answer.changed) this.events.tell(sentence());
    };
    if (!answer.changed) {
      show();
      return;
    }
    const refreshes = this.refreshes;
    const kept = this.events.stored();
    if (!kept) {
      show();
      return;
    }
    const cell = element.closest('td') ?? element;
    cell.setAttribute('aria-busy', 'true');
    void kept.then(() => {
      cell.removeAttribute('aria-busy');
      // the image was read again meanwhile (undo, redo): that is newer
      if (refreshes === this.refreshes) show();
    });
  }

  // Typing not yet stored, dropped as Escape drops it: true when there was some.
  dropTyping(): boolean {
    const input = document.activeElement;
    if (!(input instanceof HTMLInputElement) || !input.classList.contains('editor') || !this.element.contains(input))
      return false;
    const td = input.closest('td');
    if (!td || input.value === this.shownText(td)) return false;
    input.value = this.shownText(td);
    this.clearRefusal(td);
    return true;
  }

  // The cells that hold text the core refused: it is not in the image.
  refusedCells(): { table: string; index: number; key: string; text: string }[] {
    return Array.from(this.element.querySelectorAll<HTMLTableCellElement>('td[data-refused]'), (td) => ({
      table: td.dataset.table ?? '',
      index: Number(td.dataset.index),
      key: td.dataset.key ?? '',
      text: td.dataset.refused ?? '',
    }));
  }

  // Stores typed text; a refused value stays in the cell, marked, with the reason.
  private storeText(td: HTMLTableCellElement, text: string): boolean {
    const { table, index, key } = td.dataset;
    if (!table || index === undefined || !key) return false;
    const batch = this.selectionWith(td);
    if (batch.length > 1) {
      const cells = batch.map((cell) => ({ index: Number(cell.dataset.index), key, text }));
      const field = this.fieldLabel(key);
      return this.storeCells(cells, `${batch.length} cells of ${field} set to ${text.trim()}`,
        (refused, first) => `Nothing stored: ${refused} of ${batch.length} cells of ${field} refused ${text.trim()}: ${first}`);
    }
    if (text === this.shownText(td)) {
      this.clearRefusal(td);
      return true;
    }
    performance.mark('store-start');
    const answer = this.core.store(table, Number(index), key, text);
    if (!answer.ok) {
      this.showRefusal(td, text, answer.reason);
      this.events.refused(`Refused: ${answer.reason}`);
      return false;
    }
    this.afterStore(td, Number(index), answer, () => this.storedSentence(td, this.shownText(td)));
    return true;
  }

  // "Sword 4 · Attack: 120", as the desktop grid's status says it
  private storedSentence(td: HTMLTableCellElement, value: string): string {
    const entry = td.closest('tr')?.cells[0].textContent ?? '';
    return `${entry} · ${this.fieldLabel(td.dataset.key ?? '')}: ${value}`;
  }

  private fieldLabel(key: string): string {
    return this.table?.fields.find((f) => f.key === key)?.label ?? key;
  }

  // Stores many cells as one step of the changes panel. A refusal stores
  // nothing: each refused cell keeps its text, marked, with its reason.
  private storeCells(cells: BlockCell[], done: string, refusal: (refused: number, first: string) => string): boolean {
    if (!this.table) return false;
    performance.mark('batch-start');
    const answer: BatchAnswer = this.core.storeMany(this.table.key, cells.map((c) => [c.index, c.key, c.text]));
    // a text cell (a bit's key is on its check box, which has no text to keep)
    const tdOf = (index: number, key: string) => this.cellsOf(index).find((td) => td.dataset.key === key);
    if (!answer.ok) {
      const refusals = answer.refusals ?? [];
      for (const r of refusals) {
        const td = tdOf(r.index, r.key);
        const typed = cells.find((c) => c.index === r.index && c.key === r.key)?.text ?? '';
        if (!td) continue;
        this.showRefusal(td, typed, r.reason);
        if (!this.editorOf(td)) this.showText(td, typed);
      }
      this.events.refused(refusal(refusals.length || 1, answer.reason));
      return false;
    }
    for (const c of cells) {
      const td = tdOf(c.index, c.key);
      if (td) this.clearRefusal(td);
    }
    const show = () => {
      for (const [index, row] of Object.entries(answer.rows)) this.fillRow(Number(index), row);
      performance.mark('batch-end');
      this.events.tell(done);
    };
    // as a single cell: the batch shows as stored once its step is kept
    const refreshes = this.refreshes;
    const kept = answer.changed ? this.events.stored() : undefined;
    if (!kept) show();
    else void kept.then(() => { if (refreshes === this.refreshes) show(); });
    return true;
  }

  // ---- moving, selecting, copying, pasting, sorting ----

  // The cell (or header) a target lies in, when it is one of this grid's.
  private navCellOf(target: EventTarget | null): HTMLTableCellElement | null {
    const element = target instanceof HTMLElement ? target : null;
    const cell = element?.closest('td, th');
    return cell instanceof HTMLTableCellElement && this.element.contains(cell) ? cell : null;
  }

  // What takes focus for a cell: a bit's check box, else the cell itself.
  private focusTarget(cell: HTMLTableCellElement): HTMLElement {
    return cell.querySelector<HTMLInputElement>('input[type=checkbox]') ?? cell;
  }

  private setActive(cell: HTMLTableCellElement | undefined): void {
    if (!cell || cell === this.activeCell) return;
    if (this.activeCell) this.focusTarget(this.activeCell).tabIndex = -1;
    this.activeCell = cell;
    if (!this.editorOf(cell)) this.focusTarget(cell).tabIndex = 0;
  }

  private headerRow(): HTMLTableRowElement {
    return this.element.tHead!.rows[0];
  }

  private bodyRowsShown(): HTMLTableRowElement[] {
    return Array.from(this.element.tBodies[0]?.rows ?? []).filter((row) => !row.hidden);
  }

  // Marks the cells selected (only a selection of two or more is marked).
  private select(cells: HTMLTableCellElement[]): void {
    for (const cell of this.selected) cell.removeAttribute('aria-selected');
    this.selected = cells.length > 1 ? cells : [];
    for (const cell of this.selected) cell.setAttribute('aria-selected', 'true');
  }

  // The selected cells when `td` is one of them, else none.
  private selectionWith(td: HTMLTableCellElement): HTMLTableCellElement[] {
    return this.selected.includes(td) ? this.selected.filter((cell) => this.textCellOf(cell) || cell.querySelector('input')) : [];
  }

  // Focuses a cell; `extend` selects from the anchor to it, down one column.
  private moveTo(cell: HTMLTableCellElement, extend: boolean): void {
    const anchor = this.anchor;
    this.setActive(cell);
    this.focusTarget(cell).focus();
    const row = cell.parentElement as HTMLTableRowElement;
    if (extend && anchor && anchor.cellIndex === cell.cellIndex && cell.cellIndex > 0 && row.parentElement?.tagName === 'TBODY') {
      const rows = this.bodyRowsShown();
      const [a, b] = [rows.indexOf(anchor.parentElement as HTMLTableRowElement), rows.indexOf(row)];
      if (a >= 0 && b >= 0) {
        this.select(rows.slice(Math.min(a, b), Math.max(a, b) + 1).map((r) => r.cells[cell.cellIndex]));
        this.anchor = anchor;
        return;
      }
    }
    this.anchor = cell;
    this.select([]);
  }

  private onClick(e: MouseEvent): void {
    const cell = this.navCellOf(e.target);
    if (!cell || (e.target as HTMLElement).classList.contains('editor')) return;
    if (cell.parentElement?.parentElement?.tagName === 'THEAD') {
      this.setActive(cell);
      this.sortBy(cell.cellIndex);
      return;
    }
    if (e.shiftKey) {
      this.moveTo(cell, true);
      return;
    }
    this.moveTo(cell, false);
    const td = this.textCellOf(cell);
    if (td) this.startEdit(td);
  }

  private onMoveKey(e: KeyboardEvent): void {
    const cell = this.navCellOf(e.target);
    if (!cell || e.altKey) return;
    const inHead = cell.parentElement?.parentElement?.tagName === 'THEAD';
    const rows = [this.headerRow(), ...this.bodyRowsShown()];
    const lastColumn = this.headerRow().cells.length - 1;
    let r = rows.indexOf(cell.parentElement as HTMLTableRowElement);
    let c = cell.cellIndex;
    const ctrl = e.ctrlKey || e.metaKey;
    const frame = this.element.parentElement;
    const page = Math.max(1, Math.floor((frame?.clientHeight ?? 400) / Math.max(1, cell.offsetHeight)) - 2);
    switch (e.key) {
      case 'ArrowRight': c = Math.min(lastColumn, c + 1); break;
      case 'ArrowLeft': c = Math.max(0, c - 1); break;
      case 'ArrowDown': r = Math.min(rows.length - 1, r + 1); break;
      case 'ArrowUp': r = Math.max(e.shiftKey ? 1 : 0, r - 1); break;
      case 'PageDown': r = Math.min(rows.length - 1, r + page); break;
      case 'PageUp': r = Math.max(e.shiftKey || !inHead ? Math.min(1, rows.length - 1) : 0, r - page); break;
      case 'Home':
        c = 0;
        if (ctrl) r = Math.min(1, rows.length - 1);
        break;
      case 'End':
        c = lastColumn;
        if (ctrl) r = rows.length - 1;
        break;
      case 'Escape':
        this.select([]);
        return;
      case 'Enter':
      case 'F2':
      case ' ':
        if (inHead) {
          e.preventDefault();
          this.sortBy(c);
        } else if (e.key !== ' ' && this.textCellOf(cell)) {
          e.preventDefault();
          this.startEdit(this.textCellOf(cell)!);
        }
        return;
      default: {
        // a character typed over a cell opens its editor with it
        const td = this.textCellOf(cell);
        if (td && e.key.length === 1 && !ctrl) {
          e.preventDefault();
          this.startEdit(td, e.key);
        }
        return;
      }
    }
    e.preventDefault();
    const target = rows[r]?.cells[c];
    if (target) this.moveTo(target, e.shiftKey && ['ArrowDown', 'ArrowUp', 'PageDown', 'PageUp'].includes(e.key));
  }

  // The cell a copy or paste is for: a focused cell of this grid, not editing.
  private clipboardCell(e: ClipboardEvent): HTMLTableCellElement | null {
    const focused = document.activeElement;
    if (!focused || !this.element.contains(focused) || focused.classList.contains('editor')) return null;
    e.preventDefault();
    return this.navCellOf(focused);
  }

  private cellText(cell: HTMLTableCellElement): string {
    const box = cell.querySelector<HTMLInputElement>('input[type=checkbox]');
    if (box) return box.checked ? 'true' : 'false';
    if (cell.tagName === 'TH') return cell.textContent ?? '';
    return cell.dataset.refused ?? this.shownText(cell);
  }

  private onCopy(e: ClipboardEvent): void {
    const cell = this.clipboardCell(e);
    if (!cell) return;
    const cells = this.selected.length ? this.selected : [cell];
    e.clipboardData?.setData('text/plain', blockText(cells.map((c) => this.cellText(c))));
    this.events.tell(`Copied ${counted(cells.length, 'row')} of 1 column`);
  }

  // A block pasted from the focused cell down the rows shown, as one step.
  private onPaste(e: ClipboardEvent): void {
    const cell = this.clipboardCell(e);
    if (!cell || !this.table) return;
    const rows = this.bodyRowsShown();
    const first = rows.indexOf(cell.parentElement as HTMLTableRowElement);
    if (first < 0) {
      this.events.refused("Not pasted: select the cell where the block's first value goes.");
      return;
    }
    const block = tabRows(e.clipboardData?.getData('text/plain') ?? '');
    const fields = this.table.fields;
    const plan = planBlock(block, rows.length - first, fields.length + 1 - cell.cellIndex, (r, c): BlockTarget | null => {
      const row = rows[first + r];
      const target = row?.cells[cell.cellIndex + c];
      if (!target) return null;
      const field = fields[target.cellIndex - 1];
      const entry = row.cells[0].textContent ?? '';
      const settable = !!field && !!target.dataset.key && !target.hasAttribute('aria-readonly') || !!target.querySelector('input');
      return { index: Number(row.dataset.index), key: field?.key ?? '', field: field?.label ?? 'Entry', entry, shown: this.cellText(target), settable };
    });
    if (!plan.ok) {
      this.events.refused(plan.message);
      return;
    }
    const sentence = pastedSentence(plan.cells.length, plan.rows, plan.blanks);
    if (!plan.cells.length) {
      this.events.tell(sentence);
      return;
    }
    this.storeCells(plan.cells, sentence,
      (refused, reason) => `Nothing pasted: ${refused} of ${counted(plan.cells.length, 'value')} refused: ${reason}`);
  }

  // Shows the rows in the order of a column (the view only); the same
  // column again reverses it.
  private sortBy(column: number): void {
    if (!this.table) return;
    this.fillMore(Infinity);  // every row in before the order is made
    this.sortDescending = this.sortColumn === column ? !this.sortDescending : false;
    this.sortColumn = column;
    const { rows } = this.core.rows(this.table.key);
    const order = sortedEntries(rows, column === 0 ? null : column - 1, this.sortDescending);
    this.element.tBodies[0].append(...order.map((i) => this.rowList[i]));
    const direction = this.sortDescending ? 'descending' : 'ascending';
    const headers = Array.from(this.headerRow().cells);
    headers.forEach((th, c) => (c === column ? th.setAttribute('aria-sort', direction) : th.removeAttribute('aria-sort')));
    this.select([]);
    this.events.tell(`Sorted by ${headers[column].textContent}, ${direction}`);
  }

  // The text a cell shows while it is not edited (its reason stays beside it).
  private showText(td: HTMLTableCellElement, text: string): void {
    if (td.firstChild?.nodeType === Node.TEXT_NODE) td.firstChild.textContent = text;
    else td.prepend(document.createTextNode(text));
  }

  private showRefusal(td: HTMLTableCellElement, text: string, reason: string): void {
    td.dataset.refused = text;
    let note = td.querySelector<HTMLElement>('.reason');
    if (!note) {
      note = document.createElement('span');
      note.className = 'reason';
      note.id = `reason-${++this.reasonCount}`;
      td.append(note);
    }
    note.textContent = reason;
    for (const element of [td, this.editorOf(td)]) {
      element?.setAttribute('aria-invalid', 'true');
      element?.setAttribute('aria-describedby', note.id);
    }
    this.refusedSet.add(td);
  }

  private clearRefusal(td: HTMLTableCellElement): void {
    if (!td.hasAttribute('aria-invalid')) return;
    this.refusedSet.delete(td);
    delete td.dataset.refused;
    for (const element of [td, this.editorOf(td)]) {
      element?.removeAttribute('aria-invalid');
      element?.removeAttribute('aria-describedby');
    }
    td.querySelector('.reason')?.remove();
    if (!this.editorOf(td)) td.textContent = this.shownText(td);
  }
}

// The datalist a cell offers: the field's value list, or the chest types.
function listId(table: TableInfo, field: FieldInfo): string | null {
  if (field.kind === 'chest-type' && table.chestTypes.length) return 'list-chest-types';
  return field.list !== null && field.values ? `list-${field.list}` : null;
}
