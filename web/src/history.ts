// The history's two lists: the Changes panel (oldest first, as the tool
// prints the changes) and History (newest first, with who made each change
// and when). Both follow the core's undo stack step by step: a store adds one
// item and Undo or Redo marks the items they pass, so that a store costs the
// same at the 1,000th change as at the first.
import type { Core, HistoryStep } from './core';

interface Shown {
  change: HTMLLIElement;
  history: HTMLLIElement;
}

function markUndone(item: HTMLLIElement, undone: boolean): void {
  if (item.classList.contains('undone') === undone) return;
  item.classList.toggle('undone', undone);
  if (undone) {
    const mark = document.createElement('span');
    mark.className = 'undone-mark';
    mark.textContent = '(undone)';
    item.append(mark);
  } else item.querySelector('.undone-mark')?.remove();
}

function lineRows(lines: string[]): HTMLDivElement[] {
  return lines.map((line) => {
    const row = document.createElement('div');
    row.textContent = line;
    return row;
  });
}

function whoAndWhen(step: HistoryStep): string {
  const who = step.source === 'page' ? 'the page' : step.source;
  return `${who}, ${new Date(step.time).toLocaleString()}`;
}

export class HistoryView {
  private shown: Shown[] = [];
  // the leading shown items known to be the core's steps of the same place
  private valid = 0;
  private applied = 0;

  constructor(
    private readonly core: Core,
    private readonly changes: HTMLOListElement,
    private readonly history: HTMLOListElement,
    private readonly undoButton: HTMLButtonElement,
    private readonly redoButton: HTMLButtonElement,
  ) {}

  // Every step listed anew (another image, or kept work resumed).
  reset(): void {
    this.changes.replaceChildren();
    this.history.replaceChildren();
    this.shown = [];
    this.valid = 0;
    this.applied = 0;
    this.sync();
  }

  // A new step was made at `index`: what was shown from there on is gone.
  stepMade(): void {
    this.valid = Math.min(this.valid, this.core.historyState().applied - 1);
  }

  // The lists brought to where the history stands.
  sync(): void {
    const state = this.core.historyState();
    for (const gone of this.shown.splice(this.valid)) {
      gone.change.remove();
      gone.history.remove();
    }
    const from = Math.min(this.applied, state.applied);
    const to = Math.min(Math.max(this.applied, state.applied), this.shown.length);
    for (let i = from; i < to; i++) {
      markUndone(this.shown[i].change, i >= state.applied);
      markUndone(this.shown[i].history, i >= state.applied);
    }
    this.core.historySteps(this.shown.length, state.count).forEach((step) => this.add(step));
    this.valid = this.shown.length;
    this.applied = state.applied;
    this.undoButton.disabled = !state.canUndo;
    this.redoButton.disabled = !state.canRedo;
  }

  private add(step: HistoryStep): void {
    const change = document.createElement('li');
    change.append(...lineRows(step.lines));
    const history = document.createElement('li');
    const who = document.createElement('p');
    who.className = 'who';
    who.textContent = whoAndWhen(step);
    history.append(...lineRows(step.lines), who);
    markUndone(change, step.undone);
    markUndone(history, step.undone);
    this.changes.append(change);
    this.history.prepend(history);
    this.shown.push({ change, history });
  }
}
