// Compare with another image (or a patch), and merge another image over a
// base. The core lists the differences and the merge, takes a value, settles a
// conflict and stores the merge; this panel only shows its answers and asks.
import type { CompareAnswer, Core, MergeAnswer, MergeItem, StepAnswer } from './core';

export interface CompareEvents {
  // a step the core just made: kept before it shows as stored
  stepMade(): Promise<void>;
  // the image changed: the grid and the changes panel read it again
  changed(): void;
  tell(message: string): void;
  refuse(message: string): void;
  clearAlert(): void;
}

export interface CompareElements {
  compareInput: HTMLInputElement;
  summary: HTMLElement;
  differences: HTMLUListElement;
  mergeBase: HTMLInputElement;
  mergeTheirs: HTMLInputElement;
  mergeSummary: HTMLElement;
  mergeTable: HTMLTableElement;
  saveMerge: HTMLButtonElement;
}

function button(text: string, onClick: () => void): HTMLButtonElement {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = text;
  b.addEventListener('click', onClick);
  return b;
}

export class ComparePanel {
  private comparing = false;
  private merging = false;
  private base: File | null = null;
  private theirs: File | null = null;

  constructor(
    private readonly core: Core,
    private readonly el: CompareElements,
    private readonly events: CompareEvents,
  ) {
    el.compareInput.addEventListener('change', () => {
      const file = el.compareInput.files?.[0];
      el.compareInput.value = '';
      if (file) void this.compareWith(file);
    });
    const chosen = (input: HTMLInputElement, set: (f: File) => void) =>
      input.addEventListener('change', () => {
        const file = input.files?.[0];
        input.value = '';
        if (!file) return;
        set(file);
        void this.mergeWhenReady();
      });
    chosen(el.mergeBase, (f) => (this.base = f));
    chosen(el.mergeTheirs, (f) => (this.theirs = f));
    el.saveMerge.addEventListener('click', () => void this.save());
  }

  // Another image is open: nothing of the last one is compared or merged.
  imageOpened(): void {
    this.core.endCompare();
    this.core.endMerge();
    this.comparing = this.merging = false;
    this.base = this.theirs = null;
    this.el.summary.textContent = '';
    this.el.differences.replaceChildren();
    this.showMerge(null);
  }

  // The image changed (a store, Undo, Redo, a patch): compared and merged again.
  follow(): void {
    if (this.comparing) this.showDifferences(this.core.compareList());
    if (!this.merging) return;
    const merged = this.core.followMerge();
    if (!merged.ok) {
      this.merging = false;
      this.events.refuse(merged.reason);
    }
    this.showMerge(merged.ok ? merged : null);
  }

  private async readFile(file: File): Promise<Uint8Array | null> {
    const large = this.core.tooLarge(file);
    if (large) {
      this.events.refuse(large);
      return null;
    }
    return new Uint8Array(await file.arrayBuffer());
  }

  private async compareWith(file: File): Promise<void> {
    performance.mark('compare-start');  // for the benchmark
    const bytes = await this.readFile(file);
    if (!bytes) return;
    const answer = this.core.compareWith(file.name, bytes);
    if (!answer.ok) {
      this.events.refuse(answer.reason);
      return;
    }
    this.events.clearAlert();
    this.comparing = true;
    this.showDifferences(answer);
    performance.mark('compare-shown');
  }

  private showDifferences(answer: CompareAnswer): void {
    if (!answer.ok) {
      this.el.summary.textContent = `Not compared: ${answer.reason}`;
      this.el.differences.replaceChildren();
      return;
    }
    this.el.summary.textContent = answer.summary;
    this.el.differences.replaceChildren(
      ...answer.groups.map((group) => {
        const item = document.createElement('li');
        const title = document.createElement('strong');
        title.textContent = `${group.caption} (${group.items.length})`;
        const list = document.createElement('ul');
        list.setAttribute('aria-label', group.caption);
        list.append(
          ...group.items.map((d) => {
            const row = document.createElement('li');
            row.dataset.table = group.key;
            if (d.index !== undefined) row.dataset.index = String(d.index);
            if (d.key) row.dataset.key = d.key;
            row.append(d.entry ? `${d.entry} · ${d.text}` : d.text);
            if (d.take && d.key !== undefined && d.index !== undefined) {
              const { index, key } = d;
              row.append(' ', button('Take value', () => void this.take(group.key, index, key)));
            }
            return row;
          }),
        );
        item.append(title, list);
        return item;
      }),
    );
  }

  private async take(table: string, index: number, key: string): Promise<void> {
    const answer: StepAnswer = this.core.takeValue(table, index, key);
    if (!answer.ok) {
      this.events.refuse(answer.reason);
      this.follow();
      return;
    }
    this.events.clearAlert();
    if (answer.changed) await this.events.stepMade();
    this.events.tell(answer.changed ? `Took the other image's ${table}[${index}].${key}.` : 'Nothing was written.');
    this.events.changed();
  }

  private async mergeWhenReady(): Promise<void> {
    if (!this.base || !this.theirs) {
      this.events.tell(this.base ? 'Choose their image to merge.' : 'Choose the base image to merge over.');
      return;
    }
    performance.mark('merge-start');  // for the benchmark
    const [base, theirs] = [this.base, this.theirs];
    const baseBytes = await this.readFile(base);
    const theirBytes = baseBytes && (await this.readFile(theirs));
    if (!baseBytes || !theirBytes) return;
    const answer = this.core.mergeWith(base.name, baseBytes, theirs.name, theirBytes);
    if (!answer.ok) {
      this.events.refuse(answer.reason);
      return;
    }
    this.events.clearAlert();
    this.merging = true;
    this.showMerge(answer);
    performance.mark('merge-shown');
  }

  private settle(item: MergeItem, side: 'ours' | 'theirs'): void {
    const answer = this.core.settleMerge(item.kind, item.at, side);
    if (!answer.ok) this.events.refuse(answer.reason);
    else this.showMerge(answer);
  }

  private showMerge(answer: MergeAnswer | null): void {
    const table = this.el.mergeTable;
    table.replaceChildren();
    this.el.saveMerge.hidden = !answer?.ok;
    if (!answer || !answer.ok) {
      this.el.mergeSummary.textContent = '';
      table.hidden = true;
      return;
    }
    table.hidden = false;
    const head = table.createTHead().insertRow();
    for (const title of ['Entry and field', 'Base', 'Ours', 'Theirs', 'Result']) {
      const th = document.createElement('th');
      th.textContent = title;
      head.append(th);
    }
    const body = table.createTBody();
    for (const group of answer.groups) {
      const heading = body.insertRow();
      const cell = heading.insertCell();
      cell.colSpan = 5;
      cell.className = 'merge-group';
      cell.textContent = `${group.caption} (${group.items.length})`;
      for (const item of group.items) {
        const row = body.insertRow();
        if (item.conflict) row.className = item.open ? 'conflict open' : 'conflict';
        const where = item.entry ? `${item.entry} · ${item.label}` : item.path;
        for (const text of [where, item.base, item.ours, item.theirs, item.result]) row.insertCell().textContent = text;
        row.cells[0].title = item.path;
        if (item.conflict) {
          // the buttons that settle it under the result
          const actions = document.createElement('div');
          actions.append(
            button('Take ours', () => this.settle(item, 'ours')),
            ' ',
            button('Take theirs', () => this.settle(item, 'theirs')),
          );
          row.cells[4].append(actions);
          if (item.line) row.title = item.line;
        }
      }
    }
    const { changes, conflicts, open } = answer;
    const counted = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;
    this.el.mergeSummary.textContent =
      `Base: ${answer.base}; theirs: ${answer.theirs}. ` +
      (changes === 0
        ? 'Nothing to merge: neither image changed a field or byte of the base.'
        : open > 0
          ? `${counted(open, 'conflict')} open of ${counted(conflicts, 'conflict')}, ${counted(changes, 'change')}.`
          : `No conflict open; ${counted(changes, 'change')}${conflicts ? `, ${counted(conflicts, 'conflict')} settled` : ''}.`);
  }

  private async save(): Promise<void> {
    if (!this.merging) return;
    const answer = this.core.saveMerge();
    if (!answer.ok) {
      this.events.refuse(answer.reason);
      return;
    }
    this.events.clearAlert();
    if (answer.changed) await this.events.stepMade();
    this.merging = false;
    this.base = this.theirs = null;
    this.showMerge(null);
    this.events.tell(answer.changed ? 'The merge is stored as one step: Undo takes it back.' : 'This image holds the merge already.');
    this.events.changed();
  }
}
